/*
 * While a ToolPlatform lives, the installed platform turns a process exit into a FatalExit
 * exception, copies presented frames to memory and collects created files in a string, while
 * opened files go to the host layer. Its constructor installs these hosts and allocates Buffer;
 * its destructor undoes both. The message functions put error numbers into words, and OnFile turns
 * a FatalExit into a ToolError about one file.
 */
#include "tool/common/tool_platform.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/shown_text.h"
#include "posix/posix_console.h"
#include "posix/posix_files.h"
#include "tool/common/tool_error.h"

namespace tavro::level_tool {

namespace {

// What an error number means to the user of the tool.
struct ErrorText {
  int number;
  const char* text;
  // FileMessage uses the text only when this is true and says "file error" otherwise; FatalMessage
  // leaves the file's name out when it is false.
  bool file;  // a failure of the file being worked on, not of the program
};
constexpr ErrorText kErrorTexts[] = {
    {kErrorFileNotFound, "file not found", true},
    {kErrorPathNotFound, "path not found", true},
    {kErrorTooManyOpenFiles, "too many open files", true},
    {kErrorAccessDenied, "access denied", true},
    {kErrorShortRead, "file too short", true},
    {kErrorShortWrite, "disk full", true},
    {kErrorWriteProtected, "read-only file system", true},
    {kErrorDriveNotReady, "device not ready", true},
    {kErrorGeneralFailure, "input/output error", true},
    {kErrorRangeCheck, "internal error: value out of range", false},
    {kErrorHeapOverflow, "out of memory", false},
    {kErrorArithmeticOverflow, "internal error: arithmetic overflow", false},
};

}  // namespace

void ToolProcess::WriteStdout(std::string_view bytes) { line_ += bytes; }

// The text gathered by WriteStdout leaves with the exception, and `line_` is emptied so that a
// later exit does not repeat it.
void ToolProcess::Exit(int status) {
  FatalExit e{status, line_};
  line_.clear();
  throw e;
}

ToolFiles::ToolFiles() {
  // The tool only reads the levels it opens, so a read-only level will do.
  host_.open_asks_write = false;
  // <(git show REV:L.RAW), /dev/stdin and a FIFO are read as the streams they are.
  host_.read_streams = true;
}

// The name is ignored and nothing is made on disk. There is one capture handle and one string, so
// a second Create drops what the first one collected.
std::uint16_t ToolFiles::Create(const std::string&, int& handle) {
  captured_.clear();
  handle = kCaptureHandle;
  return 0;
}

std::uint16_t ToolFiles::Open(const std::string& name, int& handle) {
  return host_.Open(name, handle);
}

std::uint16_t ToolFiles::Write(int handle, std::span<const std::uint8_t> bytes) {
  if (handle != kCaptureHandle) return host_.Write(handle, bytes);
  captured_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return 0;
}

std::uint16_t ToolFiles::Read(int handle, std::span<std::uint8_t> into, std::size_t& got) {
  return host_.Read(handle, into, got);
}

// Closing the capture keeps its bytes for TakeCaptured, whereas Abandon throws them away.
std::uint16_t ToolFiles::Close(int handle) {
  if (handle != kCaptureHandle) return host_.Close(handle);
  return 0;
}

void ToolFiles::Abandon(int handle) {
  if (handle != kCaptureHandle) return host_.Abandon(handle);
  captured_.clear();
}

std::string ToolFiles::TakeCaptured() { return std::exchange(captured_, {}); }

// `frame` must point to at least `frame_.size()` bytes; they are copied, so the caller may reuse
// its buffer.
void CaptureVideo::Present(const std::uint8_t* frame) {
  std::memcpy(frame_.data(), frame, frame_.size());
}

// The installed Platform holds raw pointers to these members, so this object must outlive the
// installation.
struct ToolPlatform::Hosts {
  Platform previous;
  ToolProcess process;
  PosixConsole console;
  CaptureVideo video;
  ToolFiles files;
};

ToolPlatform::ToolPlatform() : hosts_(std::make_unique<Hosts>()) {
  hosts_->previous = InstalledPlatform();
  Platform p;
  p.process = &hosts_->process;
  p.console = &hosts_->console;
  p.video = &hosts_->video;
  p.files = &hosts_->files;  // no keyboard: the tool reads no keys
  InstallPlatform(p);
  try {
    Buffer = GetMem(kBufferSize);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the earlier platform is put back here,
    // before `hosts_` is destroyed and the installed pointers dangle.
    InstallPlatform(hosts_->previous);
    throw;
  }
}

ToolPlatform::~ToolPlatform() {
  FreeMem(Buffer, kBufferSize);
  Buffer = nullptr;
  InstallPlatform(hosts_->previous);
}

const CaptureVideo& ToolPlatform::video() const { return hosts_->video; }

ToolFiles& ToolPlatform::files() { return hosts_->files; }

// For "A.RAW" and kErrorAccessDenied, which is 5, this gives "A.RAW: access denied (error 5)". A
// number that is not in the table still appears in the brackets after "file error".
std::string FileMessage(std::string_view file, int number) {
  const ErrorText* text = nullptr;
  for (const ErrorText& t : kErrorTexts)
    if (t.number == number) text = &t;
  std::string message;
  if (!file.empty()) message = ShownText(file) + ": ";
  message += text != nullptr && text->file ? text->text : "file error";
  return message + " (error " + std::to_string(number) + ")";
}

// `error` is an errno value, mapped to the file layer's numbers before the lookup.
std::string FileFailure(std::string_view file, int error) {
  return FileMessage(file, FileErrorNumber(error));
}

std::string FatalMessage(const FatalExit& e, std::string_view file) {
  const ErrorText* text = nullptr;
  for (const ErrorText& t : kErrorTexts)
    if (t.number == e.status) text = &t;
  // A number that the table does not know is reported as a failure of the file too.
  if (text == nullptr || text->file) return FileMessage(file, e.status);
  // A failure of the program itself: where it was detected helps whoever fixes it.
  std::string where;
  // Keeps the part from " at " up to the next full stop: "x at 12:34." gives " at 12:34". Without
  // a full stop, substr runs to the end of the line.
  if (const auto at = e.line.find(" at "); at != std::string::npos)
    where = e.line.substr(at, e.line.find('.', at) - at);
  return std::string(text->text) + " (error " + std::to_string(e.status) + where + ")";
}

// Only FatalExit is translated; any other exception from `f` passes through unchanged.
void OnFile(std::string_view file, void (*f)()) {
  try {
    f();
  } catch (const FatalExit& e) {
    throw ToolError(FatalMessage(e, file));
  }
}

}  // namespace tavro::level_tool
