/*
 * Picks a per-user folder path from the environment, and creates folder paths from the top down.
 */
#include "posix/posix_folders.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace tavro {

std::optional<std::string> BaseFolder(const GetEnv& getenv, const char* variable,
                                      std::string_view under_home) {
  // A relative value is to be ignored.
  if (const char* set = getenv(variable); set != nullptr && set[0] == '/') return set;
  if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/')
    return std::string(home) + "/" + std::string(under_home);
  return std::nullopt;
}

int MakeFolders(const std::string& path) {
  // Starting at 1 skips a leading slash: "/a/b" makes "/a", then, with no slash left, the whole
  // path.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) break;
  }
  // mkdir also gives EEXIST for a plain file, so what stands at the full path is checked here.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (::access(path.c_str(), W_OK | X_OK) != 0) return errno;
  return 0;
}

}  // namespace tavro
