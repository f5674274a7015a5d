#include "posix/posix_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tavro {

std::optional<std::string> ProgramFolder(std::string& error) {
  // readlink gives no length beforehand: the buffer grows until the name fits with room over.
  std::vector<char> name(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", name.data(), name.size());
    if (n < 0) {
      error = std::string("cannot find the program's own file in /proc/self/exe: ") +
              std::strerror(errno);
      return std::nullopt;
    }
    if (static_cast<std::size_t>(n) < name.size()) {
      const std::string path(name.data(), static_cast<std::size_t>(n));
      return path.substr(0, path.rfind('/') + 1);
    }
    name.resize(name.size() * 2);
  }
}

std::optional<PosixModule> PosixModule::Open(const std::string& path, std::string& error) {
  // Its libraries stay its own: nothing of Pango or GLib comes into the program's namespace.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    error = why != nullptr ? why : "the loader gave no reason";
    return std::nullopt;
  }
  return PosixModule(handle);
}

void* PosixModule::Find(const char* name) const { return dlsym(handle_, name); }

}  // namespace tavro
