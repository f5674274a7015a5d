#pragma once
// The platform under tavro-level: POSIX files and no window. Presented frames are kept in
// memory, and a fatal error of the editor's code does not end the process: it comes back to
// the command as a FatalExit, which the command reports with the file it was working on.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/video.h"
#include "posix/posix_files.h"
#include "posix/posix_process.h"
#include "render/frame_buffer.h"

namespace tavro::level_tool {

// Thrown where the editor would have ended with a fatal error.
struct FatalExit {
  int status;
  std::string line;  // the editor's "Runtime error ..." line
};

// Memory from the heap, as in the editor.
class ToolProcess final : public HeapProcess {
 public:
  // Only the fatal error line comes here; it is kept for the FatalExit.
  void WriteStdout(std::string_view bytes) override;
  [[noreturn]] void Exit(int status) override;

 private:
  std::string line_;
};

class CaptureVideo final : public VideoHost {
 public:
  // The tool never opens a window: frames are only kept.
  void OpenWindow(std::string_view) override {}
  void CloseWindow() override {}
  void SetTitle(std::string_view) override {}
  void Present(const std::uint8_t* frame) override;

  // The last frame presented; black before the first.
  const std::array<std::uint8_t, kFrameBytes>& frame() const { return frame_; }

 private:
  std::array<std::uint8_t, kFrameBytes> frame_{};
};

// The host's files for reading, and memory for writing: a file the editor's code creates is
// kept, for the command to write as every output of the tool's is written (WriteOutputs).
class ToolFiles final : public FileHost {
 public:
  ToolFiles();
  std::uint16_t Create(const std::string& name, int& handle) override;
  std::uint16_t Open(const std::string& name, int& handle) override;
  std::uint16_t Write(int handle, std::span<const std::uint8_t> bytes) override;
  std::uint16_t Read(int handle, std::span<std::uint8_t> into, std::size_t& got) override;
  std::uint16_t Close(int handle) override;
  void Abandon(int handle) override;

  PosixFiles& host() { return host_; }
  // The bytes of the file created last, once it is closed.
  std::string TakeCaptured();

 private:
  static constexpr int kCaptureHandle = -1;  // never a descriptor
  PosixFiles host_;
  std::string captured_;
};

// Installs the tool's platform and allocates the frame buffer; both go with the object.
class ToolPlatform {
 public:
  ToolPlatform();
  ~ToolPlatform();
  ToolPlatform(const ToolPlatform&) = delete;
  ToolPlatform& operator=(const ToolPlatform&) = delete;

  const CaptureVideo& video() const;
  ToolFiles& files();

 private:
  struct Hosts;
  std::unique_ptr<Hosts> hosts_;
};

// The tool's message for a fatal error of the editor's code while it worked on `file`
// (empty when it worked on none), e.g. "LEVEL1.RAW: file too short (error 100)".
std::string FatalMessage(const FatalExit& e, std::string_view file);

// The tool's message for a file error with the editor's number `number`, or for a failed host
// call with `error` (an errno), e.g. "out/L.LEV: path not found (error 3)".
std::string FileMessage(std::string_view file, int number);
std::string FileFailure(std::string_view file, int error);

// Runs the editor's code `f` on `file`; its fatal error becomes the tool's, naming the file.
void OnFile(std::string_view file, void (*f)());

}  // namespace tavro::level_tool
