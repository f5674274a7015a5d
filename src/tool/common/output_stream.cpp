/*
 * Bytes go either to the run's output stream or to an OutputFile, chosen once in the constructor:
 * a null `file_` means standard output. Finish flushes the one or places the other.
 */
#include "tool/common/output_stream.h"

#include "tool/common/input.h"

namespace tavro::level_tool {

OutputStream::OutputStream(const Run& run, const std::string& name) : run_(run) {
  if (name != kStandardStream)
    file_ = std::make_unique<OutputFile>(run.platform.files().host().calls, name);
}

void OutputStream::Write(std::string_view bytes) {
  if (file_ == nullptr) {
    run_.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return;
  }
  file_->Write(bytes);
}

void OutputStream::Finish() {
  if (file_ == nullptr) {
    run_.out.flush();
    return;
  }
  file_->Place();
}

}  // namespace tavro::level_tool
