#pragma once
// An environment of the test's own, for the host code that reads its variables through a
// GetEnv instead of the process's.

#include <map>
#include <string>

#include "posix/posix_folders.h"

namespace tavro::testing {

using Environment = std::map<std::string, std::string>;

// Reads `env`, which must outlive what it returns; a name not in it is not set.
inline GetEnv LookupIn(const Environment& env) {
  return [&env](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
}

}  // namespace tavro::testing
