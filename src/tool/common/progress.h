#pragma once
// A one-line count of the work done, for a person watching a terminal while a command works
// through many files: nothing for the first second (most runs end before it), then
// "check: 1234/10000 files" redrawn at most ten times a second, and wiped before any other
// line is written and at the end, so that it never stays among the output.

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace tavro::level_tool {

class Progress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `to` is standard error when it is a terminal, else null: then nothing is ever shown.
  Progress(std::ostream* to, std::string what, std::size_t total,
           Clock now = std::chrono::steady_clock::now);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // `done` of the files are done.
  void Done(std::size_t done);
  // Takes the line away, before other text is written; the next Done draws it again.
  void Wipe();

 private:
  std::ostream* to_;
  std::string what_;
  std::size_t total_;
  Clock now_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point drawn_at_{};
  std::size_t shown_length_ = 0;  // of the line on the screen; 0 for none
};

}  // namespace tavro::level_tool
