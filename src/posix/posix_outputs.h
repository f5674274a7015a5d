#pragma once
// Where a file named for writing truly is. A symbolic link on the way is followed only when
// it is the user's own, owned by the effective user or by root: a link planted by anyone
// else, in a folder of theirs or a shared one, could otherwise send the bytes anywhere the
// user may write. The kernel's protected_symlinks rule also trusts a link of the folder's
// owner; here it does not, since the folder's owner is exactly who could plant one for
// another user (the super-user above all) to write through.
//
// Every host call goes through `calls`, so that tests can make any one of them fail or tell
// another owner.

#include <string>

#include <sys/stat.h>
#include <sys/types.h>

#include "posix/posix_io.h"

namespace tavro {

// The descriptor a name stands for, or -1: /dev/stdout, /dev/stderr, /dev/fd/N and
// /proc/self/fd/N. Opening such a name again would give a new file description, at offset 0
// and without the shell's O_APPEND; a rename could not reach the descriptor at all.
int DescriptorNamed(const std::string& name);

struct OutputPlace {
  // The process's own descriptor the name stands for (/dev/stdout, /dev/stderr, /dev/fd/N,
  // /proc/self/fd/N), else -1: such a name is written through a copy of the descriptor,
  // which keeps the shell's offset and O_APPEND.
  int descriptor = -1;
  std::string path;  // absolute, with no link, "." or ".." in it
  bool exists = false;
  struct stat st {};  // the status of `path` when it exists
};

struct OutputSearch {
  int error = 0;  // errno of a failed call
  // A link that is not followed, and nothing more was looked at.
  bool foreign_link = false;
  std::string link;  // as named: the name given up to the link, or the path it lies on
  uid_t owner = 0;
};

// Finds where `name` comes to for the user `user`. A name that does not exist yet, or a
// link to such a name, is found too: `exists` is then false.
OutputSearch FindOutput(const FileCalls& calls, const std::string& name, uid_t user,
                        OutputPlace& place);

// The effective user of the process.
uid_t EffectiveUser();

// "NAME (uid N)", or "uid N" for a user the system has no name for.
std::string UserShown(uid_t uid);

}  // namespace tavro
