#pragma once
// The user's own folders as the XDG base directories name them, and making them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

using GetEnv = std::function<const char*(const char*)>;

// `variable`'s folder (XDG_STATE_HOME, XDG_CACHE_HOME) where it is set to an absolute path,
// else `under_home` in $HOME; nothing where HOME is not absolute either.
std::optional<std::string> BaseFolder(const GetEnv& getenv, const char* variable,
                                      std::string_view under_home);

// Makes `path` and every missing folder above it, private to the user (0700). 0, or the
// error number of the step that failed; a folder that cannot be written to fails too.
int MakeFolders(const std::string& path);

}  // namespace tavro
