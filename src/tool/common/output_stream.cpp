#include "tool/common/output_stream.h"

#include <algorithm>

#include "platform/platform.h"
#include "tool/common/input.h"

namespace tavro::level_tool {

template <typename F>
void OutputStream::Step(F&& f) {
  try {
    f();
    CheckIO();
  } catch (const FatalExit& e) {
    throw ToolError(FatalMessage(e, name_));
  }
}

OutputStream::OutputStream(const Run& run, std::string name) : run_(run), name_(std::move(name)) {
  if (name_ == kStandardStream) return;
  BindFile(file_, name_);
  Step([&] { CreateFile(file_, 1); });
}

OutputStream::~OutputStream() {
  if (file_.state != FileState::kClosed) InstalledPlatform().files->Abandon(file_.handle);
}

void OutputStream::Write(std::string_view bytes) {
  if (name_ == kStandardStream) {
    run_.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return;
  }
  for (std::size_t done = 0; done < bytes.size(); done += 0xFFFF) {
    const std::size_t n = std::min<std::size_t>(0xFFFF, bytes.size() - done);
    Step([&] { WriteBlock(file_, bytes.data() + done, static_cast<std::uint16_t>(n)); });
  }
}

void OutputStream::Finish() {
  if (name_ == kStandardStream) {
    run_.out.flush();
    return;
  }
  Step([&] { CloseFile(file_); });
}

}  // namespace tavro::level_tool
