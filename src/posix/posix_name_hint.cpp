#include "posix/posix_name_hint.h"

#include <algorithm>
#include <cctype>

#include <sys/stat.h>
#include <unistd.h>

#include "posix/posix_io.h"

namespace tavro {

namespace {

bool EndsWithSuffix(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == b;
  });
}

// The name as the shell reads it back: quoted when it holds anything but the characters
// that mean nothing to a shell.
std::string ForTheShell(std::string_view name) {
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("_./+,:@%=-").find(c) != std::string_view::npos;
  });
  if (plain) return std::string(name);
  std::string quoted = "'";
  for (const char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string NameHintLine(std::string_view argument) {
  if (!EndsWithSuffix(argument, ".RAW") && !EndsWithSuffix(argument, ".LEV")) return "";
  const std::string name(argument);
  const std::string base(argument.substr(0, argument.size() - 4));
  return "tavro: this edits " + name + ".RAW and " + name + ".LEV; to edit " + base + ".RAW and " +
         base + ".LEV, type: tavro " + ForTheShell(base) + "\n";
}

std::string OptionHintLine(std::string_view argument) {
  if (argument.size() < 2 || argument.front() != '-') return "";
  const std::string name(argument);
  return "tavro: " + name + " is taken as the name of a level (" + name + ".RAW, " + name +
         ".LEV); tavro has no options: see man tavro\n";
}

// Unlike DOS: [option-name] DOS gave no word either. The argument is still the level's name.
void HintWhenNameLooksLikeAnOption(std::string_view argument) {
  const std::string line = OptionHintLine(argument);
  if (!line.empty()) (void)WriteAll(STDERR_FILENO, line);
}

// Unlike DOS: [name-hint] DOS gave no such word. The name is still used as given.
void HintWhenNameIsAFile(std::string_view argument) {
  const std::string line = NameHintLine(argument);
  struct stat st {};
  if (line.empty() || stat(std::string(argument).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  // Only a word of advice: a standard error that refuses it changes nothing.
  (void)WriteAll(STDERR_FILENO, line);
}

}  // namespace tavro
