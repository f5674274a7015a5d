#include "host/x11/x11_compose_cache.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace tavro {

std::optional<std::string> ComposeCacheFolder(const GetEnv& getenv, bool xlib_caches) {
  if (!xlib_caches || getenv("XCOMPOSECACHE") != nullptr) return std::nullopt;
  if (getenv("DISPLAY") == nullptr) return std::nullopt;  // no X server: Xlib is not used
  // Xlib's own place, where the user has made it.
  if (const char* home = getenv("HOME"); home != nullptr) {
    struct stat st {};
    if (::stat((std::string(home) + "/.compose-cache").c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return std::nullopt;
  }
  const auto cache = BaseFolder(getenv, "XDG_CACHE_HOME", ".cache");
  if (!cache) return std::nullopt;
  const std::string folder = *cache + "/tavro/compose";
  // Without the folder the table is read as before, only more slowly: nothing to tell.
  if (MakeFolders(folder) != 0) return std::nullopt;
  return folder;
}

void KeepComposeCache() {
  const bool xlib_caches =
      ::geteuid() != 0 && ::getuid() == ::geteuid() && ::getgid() == ::getegid();
  const auto folder =
      ComposeCacheFolder([](const char* name) { return std::getenv(name); }, xlib_caches);
  if (folder) ::setenv("XCOMPOSECACHE", folder->c_str(), 0);
}

}  // namespace tavro
