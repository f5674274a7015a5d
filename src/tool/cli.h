#pragma once
// The command line of a tavro-level command: its options and its one file, and the names of
// the files it writes when -o does not give one.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::level_tool {

struct OptionSpec {
  std::string_view name;  // the long name, without "--"
  char short_name;        // 0 for none
  bool takes_value;
};

struct CommandLine {
  std::vector<std::string> files;
  std::map<std::string, std::string, std::less<>> values;  // by long name
  std::set<std::string, std::less<>> flags;                // by long name

  bool Has(std::string_view option) const {
    return flags.contains(option) || values.contains(option);
  }
};

// Splits the arguments after the command's name. "--name=value", "--name value" and
// "-x value" are options; "--" ends them. Unknown or repeated options and a missing value
// are a UsageError.
CommandLine ParseCommandLine(std::string_view command, const std::vector<OptionSpec>& specs,
                             const std::vector<std::string>& args);

// `path` without its extension `extension` (matched in any case), or whole when it has
// another one.
std::string WithoutExtension(std::string_view path, std::string_view extension);

// The tile set picture that goes with the map `map_path`: beside it, named after it.
std::string TilesetPath(std::string_view map_path);

}  // namespace tavro::level_tool
