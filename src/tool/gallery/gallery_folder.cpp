#include "tool/gallery/gallery_folder.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/shown_text.h"
#include "tool/common/input.h"
#include "tool/common/output_file.h"
#include "tool/common/tool_error.h"
#include "tool/common/tool_platform.h"

namespace tavro::level_tool {

namespace {

// New folders' names taken by someone else before we give up.
constexpr int kFolderAttempts = 100;

// What a gallery makes in its "levels" folder.
bool MadeByAGallery(const std::filesystem::path& file) {
  for (const char* extension : {".png", ".RAW", ".LEV", ".tmx", ".tsx"})
    if (file.extension() == extension) return true;
  return false;
}

}  // namespace

GalleryFolder::GalleryFolder(const FileCalls& calls, const std::string& dir,
                             const std::vector<std::string>& inputs)
    : calls_(calls), dir_(dir) {
  int error = 0;
  const OutputPlace place = FindOutputPlace(calls_, dir_, error);
  if (error != 0) Failed(dir_, error);
  std::error_code ec;
  if (IsWrittenInPlace(place) || (place.exists && !S_ISDIR(place.st.st_mode)))
    throw ToolError(ShownText(dir_) +
                    ": not a folder; give -o a new folder, an empty one or an earlier gallery's");
  target_ = place.path;
  old_ = place.exists;
  if (!old_) return;
  // Whoever works in the old gallery would be left in a folder that is gone.
  const std::string here = std::filesystem::current_path(ec).string();
  if (!ec && (here == target_ || here.starts_with(target_ + "/")))
    throw ToolError(ShownText(dir_) +
                    ": holds the current folder, which would go with the old gallery; give -o "
                    "from outside it");
  const std::filesystem::path target(target_), shown(dir_);
  const auto refuse = [&](const std::filesystem::path& inside) {
    throw ToolError(ShownText((shown / inside).string()) +
                    ": not made by a gallery; give -o a new folder, an empty one or an earlier "
                    "gallery's");
  };
  for (const auto& entry : std::filesystem::directory_iterator(target, ec)) {
    const std::filesystem::path name = entry.path().filename();
    const auto status = entry.symlink_status(ec);
    if (name == "index.html" && !std::filesystem::is_directory(status)) continue;
    if (name == "levels" && std::filesystem::is_symlink(status)) continue;
    if (name != "levels" || !std::filesystem::is_directory(status)) refuse(name);
    for (const auto& file : std::filesystem::directory_iterator(entry.path(), ec))
      if (std::filesystem::is_directory(file.symlink_status(ec)) || !MadeByAGallery(file.path()))
        refuse(name / file.path().filename());
    if (ec) Failed((shown / name).string(), ec.value());
  }
  if (ec) Failed(dir_, ec.value());
  // The old gallery goes when the new one is in place, and a level read from it with it.
  for (const std::string& input : inputs) {
    if (input == kStandardStream) continue;
    std::filesystem::path folder = std::filesystem::path(input).parent_path();
    if (folder.empty()) folder = ".";
    if (std::filesystem::equivalent(folder, target, ec) ||
        std::filesystem::equivalent(folder, target / "levels", ec))
      throw ToolError(ShownText(input) + ": lies in " + ShownText(dir_) +
                      ", which the new gallery replaces; give -o another folder");
  }
}

GalleryFolder::~GalleryFolder() {
  if (!placed_) RemoveMade();
}

void GalleryFolder::Start() {
  // Missing folders on the way to DIR are made, as `mkdir -p` makes them, and go again with
  // the rest on a failure.
  std::vector<std::string> missing;
  for (std::string folder = FolderOf(target_); folder != "/"; folder = FolderOf(folder)) {
    struct stat st {};
    if (calls_.lstat(folder.c_str(), &st) == 0) break;
    if (errno != ENOENT) Failed(dir_, errno);
    missing.push_back(folder);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (calls_.mkdir(it->c_str(), 0777) != 0) Failed(dir_, errno);
    parents_.push_back(*it);
  }
  for (int attempt = 1;; ++attempt) {
    const std::string name = TemporaryNameBeside(target_);
    // Private while it is built: no one else can put anything in it.
    if (calls_.mkdir(name.c_str(), 0700) == 0) {
      new_ = name;
      break;
    }
    if (errno != EEXIST || attempt == kFolderAttempts) Failed(dir_, errno);
  }
  if (calls_.mkdir((new_ + "/levels").c_str(), 0777) != 0)
    Failed((std::filesystem::path(dir_) / "levels").string(), errno);
  made_.push_back("levels");
}

void GalleryFolder::Add(const std::string& name, std::string_view bytes) {
  const std::string shown = (std::filesystem::path(dir_) / name).string();
  // Created new or not at all, never through a link.
  OwnedFd fd =
      OwnFd(calls_, calls_.open((new_ + "/" + name).c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd) Failed(shown, errno);
  made_.push_back(name);
  const WriteEnd end = WriteWhole(FdOf(fd), bytes.data(), bytes.size(), calls_.write);
  if (end != WriteEnd::kWritten) Failed(shown, end == WriteEnd::kFailed ? errno : ENOSPC);
  if (const int error = CloseChecked(fd)) Failed(shown, error);
}

void GalleryFolder::Place() {
  OwnedFd folder = OwnFd(calls_, calls_.open(new_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!folder) Failed(dir_, errno);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (calls_.fchmod(FdOf(folder), 0777 & ~mask) != 0) Failed(dir_, errno);
  // Every file of the gallery reaches the disk before the gallery takes DIR's name: one flush
  // of the file system for them all, where a flush of each file would cost one per file.
  if (calls_.syncfs(FdOf(folder)) != 0) Failed(dir_, errno);
  if (const int error = CloseChecked(folder)) Failed(dir_, error);
  if (!old_) {
    if (calls_.rename(new_.c_str(), target_.c_str()) != 0) Failed(dir_, errno);
  } else if (calls_.exchange(new_.c_str(), target_.c_str()) != 0) {
    if (errno != EINVAL && errno != ENOSYS) Failed(dir_, errno);
    // A file system that cannot swap two names: the old gallery steps aside, and comes back
    // when the new one cannot take its place.
    const std::string aside = TemporaryNameBeside(target_);
    if (calls_.rename(target_.c_str(), aside.c_str()) != 0) Failed(dir_, errno);
    if (calls_.rename(new_.c_str(), target_.c_str()) != 0) {
      const int error = errno;
      if (calls_.rename(aside.c_str(), target_.c_str()) != 0)
        throw ToolError(FileFailure(ShownText(dir_), error) + "; the old gallery is in " +
                        ShownText(aside));
      Failed(dir_, error);
    }
    new_ = aside;
  }
  // The new gallery is in place; an old one is where the new one was built.
  placed_ = true;
  const int synced = SyncFolder(calls_, FolderOf(target_));
  std::error_code ec;
  if (old_) std::filesystem::remove_all(new_, ec);
  if (synced != 0)
    throw ToolError(FileFailure(ShownText(dir_), synced) +
                    " while syncing its folder; the gallery is in place but may not survive a "
                    "power cut");
  if (ec)
    throw ToolError(ShownText(dir_) + ": the new gallery is in place, but the old one is left in " +
                    ShownText(new_) + ": " + ec.message());
}

void GalleryFolder::Failed(const std::string& name, int error) const {
  throw ToolError(FileFailure(ShownText(name), error));
}

// Only what was made here: every file was created new, so none is anyone else's.
void GalleryFolder::RemoveMade() {
  if (!new_.empty()) {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      const std::string path = new_ + "/" + *it;
      if (*it == "levels")
        (void)calls_.rmdir(path.c_str());
      else
        (void)calls_.unlink(path.c_str());
    }
    (void)calls_.rmdir(new_.c_str());
  }
  for (auto it = parents_.rbegin(); it != parents_.rend(); ++it) (void)calls_.rmdir(it->c_str());
}

}  // namespace tavro::level_tool
