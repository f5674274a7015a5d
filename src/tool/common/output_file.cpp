#include "tool/common/output_file.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/shown_text.h"
#include "tool/common/tool_error.h"
#include "tool/common/tool_platform.h"

namespace tavro::level_tool {

OutputPlace FindOutputPlace(const FileCalls& calls, const std::string& name, int& error) {
  OutputPlace place;
  const OutputSearch search = FindOutput(calls, name, EffectiveUser(), place);
  if (search.foreign_link)
    throw ToolError(ShownText(search.link) + ": a link owned by " +
                    ShownText(UserShown(search.owner)) +
                    ", who is neither you nor root; no output is written through it");
  error = search.error;
  return place;
}

bool IsWrittenInPlace(const OutputPlace& place) {
  return place.descriptor >= 0 ||
         (place.exists && !S_ISREG(place.st.st_mode) && !S_ISDIR(place.st.st_mode));
}

OutputFile::OutputFile(const FileCalls& calls, std::string name)
    : calls_(calls), name_(std::move(name)) {
  int error = 0;
  place_ = FindOutputPlace(calls_, name_, error);
  if (error != 0) Failed(error);
  if (place_.descriptor >= 0) {
    direct_ = OwnFd(calls_, calls_.dup(place_.descriptor));
    if (!direct_) Failed(errno);
    return;
  }
  if (IsWrittenInPlace(place_)) {
    // O_TRUNC as a shell's '>' does.
    direct_ = OwnFd(calls_,
                    calls_.open(place_.path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0));
    if (!direct_) Failed(errno);
    return;
  }
  if (place_.exists) {
    // As the editor's saves: only an ordinary file that may be written is replaced, by its
    // mode bits too, since the host lets the super-user write anything.
    if (!S_ISREG(place_.st.st_mode) || (place_.st.st_mode & 0222) == 0)
      throw ToolError(FileMessage(ShownText(name_), kErrorAccessDenied));
    if (calls_.access(place_.path.c_str(), W_OK) != 0) Failed(errno);
    keep_mode_ = true;
    mode_ = place_.st.st_mode & 0777;  // not set-id bits: the new file may have another owner
  }
  // Never more open to others than the old file, even while it is being written.
  if (const int e = CreateBeside(calls_, place_.path, keep_mode_ ? mode_ : 0666, file_)) Failed(e);
}

OutputFile::~OutputFile() {
  if (!in_place_) Discard(calls_, file_);
}

void OutputFile::Write(std::string_view bytes) {
  const int fd = direct_ ? FdOf(direct_) : FdOf(file_.fd);
  const WriteEnd end = WriteWhole(fd, bytes.data(), bytes.size(), calls_.write);
  if (end == WriteEnd::kFailed) Failed(errno);
  if (end == WriteEnd::kStuck) Failed(ENOSPC);
}

void OutputFile::Place() {
  if (direct_) {
    in_place_ = true;
    if (const int error = CloseChecked(direct_)) Failed(error);
    return;
  }
  const PlaceEnd end = PutInPlace(
      calls_, file_, {.how = Placement::kReplace, .set_mode = keep_mode_, .mode = mode_});
  in_place_ = end.in_place;
  if (end.error != 0) Failed(end.error);
}

void OutputFile::Failed(int error) const { throw ToolError(FileFailure(ShownText(name_), error)); }

}  // namespace tavro::level_tool
