#pragma once
// The git hook that checks the levels a commit or a push brings, as the command git-hook
// prints it for a clone to install.

#include <string_view>

#include "tool/command_run.h"

namespace tavro::level_tool {

// The hook, a POSIX shell script: check_levels_hook.sh, as the build embeds it.
extern const std::string_view kCheckLevelsHook;

int GitHook(const Run& run);

extern const std::string_view kGitHookHelp;

}  // namespace tavro::level_tool
