#include "host/session_bus.h"

#include <cstdlib>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace tavro {

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool Runnable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// As the C library's execvp looks: PATH, or its default where PATH is not set, an empty
// entry being the current folder.
bool OnPath(const char* path, std::string_view name) {
  std::string_view rest = path != nullptr ? path : "/bin:/usr/bin";
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    if (Runnable((folder.empty() ? std::string(".") : std::string(folder)) + "/" +
                 std::string(name)))
      return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace

bool SessionBusFindable(const GetEnv& getenv, const std::string& dbus_launch) {
  if (getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return true;
  if (const char* runtime = getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && Exists(std::string(runtime) + "/bus"))
    return true;
  return Runnable(dbus_launch) || OnPath(getenv("PATH"), "dbus-launch");
}

void SkipFruitlessBusSearch() {
  if (SessionBusFindable([](const char* name) { return std::getenv(name); }, kDbusLaunch)) return;
  // A transport libdbus does not know: it fails without trying anything.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

}  // namespace tavro
