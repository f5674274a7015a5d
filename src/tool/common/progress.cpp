/*
 * Done draws a counter over itself with a carriage return, and Wipe blanks it; `shown_length_`
 * tells both how many columns are in use. The clock is passed in, so time can be supplied by the
 * caller.
 */
#include "tool/common/progress.h"

#include <utility>

namespace tavro::level_tool {

namespace {

constexpr std::chrono::seconds kQuietFor{1};
constexpr std::chrono::milliseconds kRedrawEvery{100};

}  // namespace

Progress::Progress(std::ostream* to, std::string what, std::size_t total, Clock now)
    : to_(to), what_(std::move(what)), total_(total), now_(std::move(now)), start_(now_()) {}

Progress::~Progress() { Wipe(); }

void Progress::Done(std::size_t done) {
  if (to_ == nullptr) return;
  const auto now = now_();
  if (now - start_ < kQuietFor) return;
  if (now - drawn_at_ < kRedrawEvery) return;
  const std::string line =
      what_ + ": " + std::to_string(done) + "/" + std::to_string(total_) + " files";
  // A shorter line than the one shown leaves none of the old one behind.
  const std::size_t padding = shown_length_ > line.size() ? shown_length_ - line.size() : 0;
  *to_ << "\r" << line << std::string(padding, ' ') << std::flush;
  // The padding is not counted, since those columns are already blank.
  shown_length_ = line.size();
  drawn_at_ = now;
}

void Progress::Wipe() {
  if (to_ == nullptr || shown_length_ == 0) return;
  *to_ << "\r" << std::string(shown_length_, ' ') << "\r" << std::flush;
  // `drawn_at_` is kept, so a redraw after a wipe still waits out the 100 ms.
  shown_length_ = 0;
}

}  // namespace tavro::level_tool
