#include "posix/posix_outputs.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace tavro {

namespace {

// How many links a name may go through, as the kernel allows.
constexpr int kMaxLinks = 40;

// The parts of a path between its slashes, empty ones and "." left out.
void PushParts(std::deque<std::string>& parts, const std::string& path, bool in_front) {
  std::vector<std::string> found;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (std::string part = path.substr(start, slash - start); !part.empty() && part != ".")
      found.push_back(std::move(part));
    start = slash + 1;
  }
  if (in_front)
    parts.insert(parts.begin(), found.begin(), found.end());
  else
    parts.insert(parts.end(), found.begin(), found.end());
}

// The folder a path with no links in it is in; the root is its own.
void Up(std::string& path) { path.erase(std::min(path.size(), path.rfind('/'))); }

}  // namespace

int DescriptorNamed(const std::string& name) {
  if (name == "/dev/stdout") return STDOUT_FILENO;
  if (name == "/dev/stderr") return STDERR_FILENO;
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!name.starts_with(folder)) continue;
    const std::string digits = name.substr(folder.size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return -1;
    return std::stoi(digits);
  }
  return -1;
}

OutputSearch FindOutput(const FileCalls& calls, const std::string& name, uid_t user,
                        OutputPlace& place) {
  OutputSearch search;
  place = {};
  place.descriptor = DescriptorNamed(name);
  if (place.descriptor >= 0) return search;
  std::string resolved;  // "" is the root; never ends in '/'
  if (!name.starts_with('/')) {
    std::string here(PATH_MAX, '\0');
    if (::getcwd(here.data(), here.size()) == nullptr) {
      search.error = errno;
      return search;
    }
    resolved = here.c_str();
    if (resolved == "/") resolved.clear();
  }
  std::deque<std::string> parts;
  PushParts(parts, name, false);
  // The name as given up to the part being looked at, while no link has been followed.
  std::string given = name.starts_with('/') ? "/" : "";
  bool as_given = true;
  int links = 0;
  while (!parts.empty()) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    if (as_given) given += (given.empty() || given.ends_with('/') ? "" : "/") + part;
    if (part == "..") {
      Up(resolved);
      continue;
    }
    const std::string candidate = resolved + "/" + part;
    struct stat st {};
    if (calls.lstat(candidate.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        search.error = errno;
        return search;
      }
      // Not there: what follows is named as it stands, and creating it will say whether it
      // can be.
      resolved = candidate;
      for (const std::string& rest : parts) {
        if (rest == "..")
          Up(resolved);
        else
          resolved += "/" + rest;
      }
      place.path = resolved.empty() ? "/" : resolved;
      return search;
    }
    if (S_ISLNK(st.st_mode)) {
      if (st.st_uid != user && st.st_uid != 0) {
        search.foreign_link = true;
        search.link = as_given ? given : candidate;
        search.owner = st.st_uid;
        return search;
      }
      if (++links > kMaxLinks) {
        search.error = ELOOP;
        return search;
      }
      std::string target(PATH_MAX, '\0');
      const ssize_t n = calls.readlink(candidate.c_str(), target.data(), target.size());
      if (n < 0 || static_cast<std::size_t>(n) == target.size()) {
        search.error = n < 0 ? errno : ENAMETOOLONG;
        return search;
      }
      target.resize(static_cast<std::size_t>(n));
      if (target.starts_with('/')) resolved.clear();
      PushParts(parts, target, true);
      as_given = false;
      continue;
    }
    resolved = candidate;
    if (parts.empty()) {
      place.exists = true;
      place.st = st;
    } else if (!S_ISDIR(st.st_mode)) {
      search.error = ENOTDIR;
      return search;
    }
  }
  place.path = resolved.empty() ? "/" : resolved;
  if (!place.exists) {
    // The root, or a name that ended in "..": a folder that is there.
    if (calls.lstat(place.path.c_str(), &place.st) != 0) {
      search.error = errno;
      return search;
    }
    place.exists = true;
  }
  return search;
}

uid_t EffectiveUser() { return ::geteuid(); }

std::string UserShown(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  const std::string number = "uid " + std::to_string(uid);
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return number;
  return std::string(found->pw_name) + " (" + number + ")";
}

}  // namespace tavro
