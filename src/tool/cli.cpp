#include "tool/cli.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "tool/tool_error.h"

namespace tavro::level_tool {

namespace {

const OptionSpec* Find(const std::vector<OptionSpec>& specs, std::string_view name,
                       char short_name) {
  for (const OptionSpec& s : specs)
    if ((!name.empty() && s.name == name) || (short_name != 0 && s.short_name == short_name))
      return &s;
  return nullptr;
}

}  // namespace

CommandLine ParseCommandLine(std::string_view command, const std::vector<OptionSpec>& specs,
                             const std::vector<std::string>& args) {
  const std::string prefix = std::string(command) + ": ";
  CommandLine line;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      line.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const bool is_long = arg.starts_with("--");
    std::string_view name = is_long ? std::string_view(arg).substr(2) : std::string_view();
    std::optional<std::string> value;
    if (is_long) {
      if (const auto eq = name.find('='); eq != std::string_view::npos) {
        value = std::string(name.substr(eq + 1));
        name = name.substr(0, eq);
      }
    } else if (arg.size() != 2) {
      throw UsageError(prefix + "unknown option '" + arg + "'");
    }
    const OptionSpec* spec = Find(specs, name, is_long ? 0 : arg[1]);
    if (spec == nullptr) throw UsageError(prefix + "unknown option '" + arg + "'");
    const std::string shown = "--" + std::string(spec->name);
    if (line.Has(spec->name)) throw UsageError(prefix + "option " + shown + " given twice");
    if (!spec->takes_value) {
      if (value) throw UsageError(prefix + "option " + shown + " takes no value");
      line.flags.emplace(spec->name);
      continue;
    }
    if (!value) {
      if (i + 1 == args.size()) throw UsageError(prefix + "option " + shown + " needs a value");
      value = args[++i];
    }
    line.values.emplace(spec->name, *value);
  }
  return line;
}

std::string WithoutExtension(std::string_view path, std::string_view extension) {
  if (path.size() <= extension.size()) return std::string(path);
  const std::string_view tail = path.substr(path.size() - extension.size());
  const bool same =
      std::equal(tail.begin(), tail.end(), extension.begin(), extension.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
      });
  return std::string(same ? path.substr(0, path.size() - extension.size()) : path);
}

std::string TilesetPath(std::string_view map_path) {
  const std::filesystem::path map(map_path);
  return (map.parent_path() / (map.stem().string() + "-tiles.png")).string();
}

}  // namespace tavro::level_tool
