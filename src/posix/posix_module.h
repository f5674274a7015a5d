#pragma once
// Shared modules the program loads while it runs, found by their place relative to the
// program's own file, so that an install under any prefix and a build tree both find theirs.

#include <optional>
#include <string>

namespace tavro {

// The folder of the running program's file, its links resolved; nullopt with `error` set
// when the system cannot tell (no /proc).
std::optional<std::string> ProgramFolder(std::string& error);

class PosixModule {
 public:
  // The module at `path`, with every symbol it needs bound now, so that a missing library
  // shows here and not in the middle of a picture; nullopt with the loader's reason in
  // `error`. A module is never unloaded: the libraries it brings (GLib's type system among
  // them) keep state that cannot be torn down, so it stays until the process ends.
  static std::optional<PosixModule> Open(const std::string& path, std::string& error);

  // The address of the symbol `name`; null when the module has none.
  void* Find(const char* name) const;

 private:
  explicit PosixModule(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace tavro
