/*
 * Turns the words after a command's name into a CommandLine by matching them against that
 * command's option specs, and derives file names from other file names. The parser walks the words
 * once, left to right; long and short options both go through one lambda, which files them under
 * the spec's long name. Later lookups need that name alone, however the user spelled the option.
 */
#include "tool/cli.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "tool/common/tool_error.h"

namespace tavro::level_tool {

namespace {

// The option of that long name, or of a name it is the unique beginning of, as getopt_long
// allows ("--out" for "--output").
const OptionSpec* FindLong(const std::vector<OptionSpec>& specs, std::string_view name,
                           const std::string& prefix) {
  const OptionSpec* found = nullptr;
  int begun = 0;
  for (const OptionSpec& s : specs) {
    if (s.name == name) return &s;
    // The name is empty for a word such as "--=x"; every name begins with the empty string, so
    // without this test it would match them all.
    if (!name.empty() && s.name.starts_with(name)) {
      found = &s;
      ++begun;
    }
  }
  // An exact name has returned by now: with "from" and "force", "--f" is refused and "--fr" is
  // "from".
  if (begun > 1) throw UsageError(prefix + "option '--" + std::string(name) + "' is ambiguous");
  return found;
}

const OptionSpec* FindShort(const std::vector<OptionSpec>& specs, char short_name) {
  for (const OptionSpec& s : specs)
    if (s.short_name == short_name) return &s;
  return nullptr;
}

}  // namespace

CommandLine ParseCommandLine(std::string_view command, const std::vector<OptionSpec>& specs,
                             const std::vector<std::string>& args) {
  const std::string prefix = std::string(command) + ": ";
  CommandLine line;
  // `i` is a reference so that a value found in the next word moves the loop below past it;
  // otherwise it would be read again as a file or an option.
  auto take = [&](const OptionSpec& spec, std::optional<std::string> value, std::size_t& i) {
    const std::string shown = "--" + std::string(spec.name);
    if (line.Has(spec.name)) throw UsageError(prefix + "option " + shown + " given twice");
    if (!spec.takes_value) {
      if (value) throw UsageError(prefix + "option " + shown + " takes no value");
      line.flags.emplace(spec.name);
      return;
    }
    if (!value) {
      if (i + 1 == args.size()) throw UsageError(prefix + "option " + shown + " needs a value");
      // The next word is the value whatever it looks like, so "-o -" gives "-".
      value = args[++i];
    }
    line.values.emplace(spec.name, *value);
  };
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-" alone is standard input, a file like any other.
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      line.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg.starts_with("--")) {
      std::string_view name = std::string_view(arg).substr(2);
      std::optional<std::string> value;
      // The first '=' splits: "--title=a=b" has the value "a=b", and "--title=" an empty value,
      // which is not a missing one.
      if (const auto eq = name.find('='); eq != std::string_view::npos) {
        value = std::string(name.substr(eq + 1));
        name = name.substr(0, eq);
      }
      const OptionSpec* spec = FindLong(specs, name, prefix);
      if (spec == nullptr) throw UsageError(prefix + "unknown option '" + arg + "'");
      take(*spec, std::move(value), i);
      continue;
    }
    // Short options may be grouped ("-hV"); the first that takes a value takes the rest of
    // the word ("-oOUT.LEV"), or the next word when nothing is left.
    for (std::size_t at = 1; at < arg.size(); ++at) {
      const OptionSpec* spec = FindShort(specs, arg[at]);
      if (spec == nullptr)
        throw UsageError(prefix + "unknown option '-" + std::string(1, arg[at]) + "'");
      if (spec->takes_value && at + 1 < arg.size()) {
        take(*spec, arg.substr(at + 1), i);
        break;
      }
      take(*spec, std::nullopt, i);
    }
  }
  return line;
}

std::string WithoutExtension(std::string_view path, std::string_view extension) {
  // A path no longer than the extension stays whole, so ".lev" does not become an empty name.
  if (path.size() <= extension.size()) return std::string(path);
  const std::string_view tail = path.substr(path.size() - extension.size());
  const bool same =
      std::equal(tail.begin(), tail.end(), extension.begin(), extension.end(), [](char a, char b) {
        // tolower is undefined for a negative char, hence the casts.
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
      });
  return std::string(same ? path.substr(0, path.size() - extension.size()) : path);
}

std::string TilesetPath(std::string_view map_path) {
  // "maps/a.b.tmx" gives "maps/a.b-tiles.png", since stem() drops the last extension alone.
  const std::filesystem::path map(map_path);
  return (map.parent_path() / (map.stem().string() + "-tiles.png")).string();
}

}  // namespace tavro::level_tool
