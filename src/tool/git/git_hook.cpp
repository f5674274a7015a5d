/*
 * Serves the command git-hook by printing the embedded script unchanged, so that a shell redirect
 * can make the hook file.
 */
#include "tool/git/git_hook.h"

namespace tavro::level_tool {

// A constexpr variable would be local to this source file; the extern declaration in the included
// header is what lets other files link to it.
constexpr std::string_view kGitHookHelp =
    R"HELP(Usage: tavro-level git-hook > .git/hooks/pre-commit

Prints the git hook that checks levels before they go in: a shell script to
install in a clone as pre-commit, pre-merge-commit, pre-applypatch and
pre-push. It runs tavro-level check, found on PATH, on each level a commit
changes, as git holds it, never as the work tree does: as pre-commit,
pre-merge-commit and pre-applypatch, the levels staged; as pre-push, those of
each commit a push sends that the remote lacks; given a commit as its
argument, the levels that commit changes. A changed .LEV checks its .RAW. A
symbolic link or a submodule at a level's path is refused without being
followed, and so is an octopus merge that changes a level, which git merges
as text.

The hooks are copies: after an upgrade of tavro-level, install them again to
take its hook.

Options:
  -h, --help  show this help

Exit status:
  0  the hook was written to standard output
  2  a usage error, or standard output cannot be written

Example:
  tavro-level git-hook > .git/hooks/pre-commit
  chmod +x .git/hooks/pre-commit
  for h in pre-merge-commit pre-applypatch pre-push; do
    cp .git/hooks/pre-commit .git/hooks/$h
  done
)HELP";

// An argument is refused rather than ignored, as a path given here could be mistaken for the place
// the hook goes. That error leaves by exception, so 0 is the only status returned.
int GitHook(const Run& run) {
  if (!run.line.files.empty()) throw UsageError("git-hook takes no argument");
  run.out << kCheckLevelsHook;
  return 0;
}

}  // namespace tavro::level_tool
