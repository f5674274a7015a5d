/*
 * Finds the command that the first word names, parses the rest against its options, and runs it
 * either once for the whole line or once for each input. A static table describes the commands,
 * and the lookup, the input checks and the spelling suggestions all read it. Help and version are
 * answered before the inputs are checked, and clashing output names are refused before the first
 * input is worked on. Errors travel as exceptions to the outermost function, which turns them into
 * a message and status 2.
 */
#include "tool/commands.h"

#include <algorithm>
#include <functional>
#include <new>

#include "platform/shown_text.h"
#include "tool/cli.h"
#include "tool/command_run.h"
#include "tool/common/input.h"
#include "tool/common/quote.h"
#include "tool/common/tool_error.h"
#include "tool/common/tool_platform.h"
#include "tool/forms/level_commands.h"
#include "tool/forms/new_level.h"
#include "tool/forms/report_commands.h"
#include "tool/forms/text_commands.h"
#include "tool/gallery/gallery.h"
#include "tool/git/git_hook.h"
#include "tool/git/merge_commands.h"
#include "tool/help.h"
#include "tool/maps/map_commands.h"
#include "tool/maps/tiled_extension.h"
#include "tool/maps/tiled_json.h"
#include "tool/maps/tmx.h"
#include "tool/recover.h"

namespace tavro::level_tool {

namespace {

// What a command takes: one file; one or more, each done in turn; at least one, counted by
// the command itself; or names of its own, none included, that it checks itself.
enum class Inputs { kOne, kMany, kAny, kOwn };

// One row of the table. A row fills either `each` or `once`, not both: Dispatch goes by whether
// `each` is empty, and calls `once` without a further test.
struct Command {
  std::string_view name;
  std::vector<OptionSpec> options;  // besides --help and --version
  Inputs inputs;
  // For each input, or once for all of them.
  std::function<int(const Run&, const std::string&)> each;
  std::function<int(const Run&)> once;
  // A view, so the text behind it must last as long as the static table.
  std::string_view help;
  // For a command done for each input: where it writes for that input.
  std::string (*output)(const Run&, const std::string&) = nullptr;
};

// Options that more than one row uses. The long name is also the key under which the values are
// looked up, as CheckInputs does with "output", so a name changed here must change there too.
const OptionSpec kOutput{"output", 'o', true};
const OptionSpec kScale{"scale", 0, true};
const OptionSpec kEncoding{"encoding", 0, true};
const OptionSpec kTileset{"tileset", 0, true};
const OptionSpec kWorld{"world", 0, true};
const OptionSpec kFormat{"format", 0, true};
const OptionSpec kColumns{"columns", 0, true};
const OptionSpec kSort{"sort", 0, true};

// The one list of the commands: the help, the tests and the manual page's test take the
// names from here.
const std::vector<Command>& Commands() {
  // clang-format off
  static const std::vector<Command> commands = {
      {"new", {{"from", 0, true}, {"force", 0, false}}, Inputs::kOwn, {}, NewLevel, kNewHelp},
      {"export", {kOutput}, Inputs::kMany, Export, {}, kExportHelp, ExportOutput},
      {"render", {kOutput, kScale, {"aspect", 0, false}, {"cursor", 0, true}}, Inputs::kMany,
       Render, {}, kRenderHelp, RenderOutput},
      {"check", {kFormat}, Inputs::kMany, {}, CheckCommand, kCheckHelp},
      {"info", {kFormat}, Inputs::kMany, {}, InfoCommand, kInfoHelp},
      {"to-tmx", {kOutput, kEncoding, kTileset, kWorld, kColumns, kSort}, Inputs::kMany, {},
       [](const Run& r) { return ToMaps(r, ".tmx", WriteTmx); }, kToTmxHelp},
      {"to-json", {kOutput, kEncoding, kTileset, kWorld, kColumns, kSort}, Inputs::kMany, {},
       [](const Run& r) { return ToMaps(r, ".json", WriteTiledJson); }, kToJsonHelp},
      {"from-tmx", {kOutput, {"export", 0, false}}, Inputs::kOne, {},
       [](const Run& r) { return FromMap(r, {".tmx"}, ReadTmx); }, kFromTmxHelp},
      {"from-json", {kOutput, {"export", 0, false}}, Inputs::kOne, {},
       [](const Run& r) { return FromMap(r, {".json", ".tmj"}, ReadTiledJson); }, kFromJsonHelp},
      {"text", {kOutput}, Inputs::kOne, {}, Text, kTextHelp},
      {"from-text", {kOutput}, Inputs::kOne, {}, FromText, kFromTextHelp},
      {"diff", {{"png", 0, true}, kScale, {"label-before", 0, true}, {"label-after", 0, true}}, Inputs::kAny, {}, Diff, kDiffHelp},
      {"merge", {kOutput, {"name", 0, true}, {"inner", 0, false}}, Inputs::kAny, {}, Merge, kMergeHelp},
      {"take", {kOutput}, Inputs::kAny, {}, Take, kTakeHelp},
      {"git-hook", {}, Inputs::kOwn, {}, GitHook, kGitHookHelp},
      {"sheet", {kOutput, kScale, {"aspect", 0, false}, kColumns, kSort,
                 {"screen", 0, false}, {"no-findings", 0, false}}, Inputs::kMany, {},
       Sheet, kSheetHelp},
      {"gallery", {kOutput, kSort, {"title", 0, true}}, Inputs::kMany, {}, Gallery,
       kGalleryHelp},
      {"recover", {{"list", 0, false}, {"discard", 0, false}, kOutput}, Inputs::kOwn, {},
       Recover, RecoverHelp()},
      {"install-tiled", {{"force", 0, false}}, Inputs::kOwn, {}, InstallTiled,
       InstallTiledHelp()},
  };
  // clang-format on
  return commands;
}

// Applies the row's rule on the number of files before anything runs. Run::File() takes the first
// file without a test, so it relies on the refusal of an empty list here; a kOwn command gets no
// such promise and must look for itself.
void CheckInputs(const Command& command, const CommandLine& line) {
  const std::string name(command.name);
  if (command.inputs == Inputs::kOwn) return;
  if (line.files.empty()) throw UsageError(name + ": no file given");
  if (command.inputs == Inputs::kOne && line.files.size() > 1)
    throw UsageError(name + ": one file only, not " + std::to_string(line.files.size()));
  // The first read uses the stream up, so a second "-" would find nothing left.
  if (std::count(line.files.begin(), line.files.end(), kStandardStream) > 1)
    throw UsageError(name + ": standard input ('-') can be read only once");
  const auto o = line.values.find("output");
  // True for commands that write one output per input. The "to-" commands run through `once`, so
  // their name is what tells them apart; "sheet" and "gallery" also take many files but may give
  // -o a single file name.
  const bool output_each = command.each || command.name.starts_with("to-");
  if (output_each && o != line.values.end() && line.files.size() > 1 &&
      !Run::NamesDirectory(o->second))
    throw UsageError(name +
                     ": -o names one file; with several files, give a directory (end it "
                     "with '/')");
}

// Matches whole names, with no shortening as for long options. The pointer is into the static
// table and stays valid.
const Command* FindCommand(std::string_view name) {
  for (const Command& c : Commands())
    if (c.name == name) return &c;
  return nullptr;
}

// Edits from one word to the other: a letter put in, left out, changed, or two side by side
// swapped ("chekc").
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the number of edits from the first i letters of `a` to the first j of `b`. The
  // extra row and column stand for the empty beginning, which is reached by leaving out or putting
  // in every letter.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // For "chekc" and "check" the last two letters are crossed, so d[5][5] becomes d[3][3] + 1 =
      // 1, where changing both letters would cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// "; did you mean 'check'?" for a slip of one or two letters, naming every command as near;
// nothing for a word that is no command's.
std::string DidYouMean(std::string_view typed, bool with_help) {
  if (typed.size() > 64) return "";  // no command is near, and the table would be large
  std::vector<std::string_view> names = CommandNames();
  // "help" is handled by Dispatch and has no row, so it is added for a mistyped command; after
  // "help" itself it would be a useless suggestion, as there is no help page of that name.
  if (with_help) names.push_back("help");
  // A short word is near too many others at two edits.
  std::size_t best = typed.size() <= 1 ? 0 : typed.size() <= 4 ? 1 : 2;
  std::vector<std::string_view> nearest;
  for (const std::string_view name : names) {
    const std::size_t d = EditDistance(typed, name);
    // `best` starts as the limit and tightens to the smallest distance met, and ties are kept.
    // "from-tex" is one edit from both "from-tmx" and "from-text", so both are named, in table
    // order.
    if (d > best) continue;
    if (d < best) nearest.clear();
    best = d;
    nearest.push_back(name);
  }
  if (nearest.empty()) return "";
  std::string text = "; did you mean ";
  // Three names read "'a', 'b' or 'c'".
  for (std::size_t i = 0; i < nearest.size(); ++i)
    text += (i == 0                    ? "'"
             : i + 1 == nearest.size() ? " or '"
                                       : ", '") +
            std::string(nearest[i]) + "'";
  return text + "?";
}

// Returns the exit status of the command, or throws. `file` is set only once the line has passed
// its checks, and it belongs to the caller so that the name survives the unwinding.
int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool out_is_terminal, std::ostream* progress, std::string& file) {
  if (args.empty()) throw UsageError("no command given");
  std::string name = args[0];
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (name == "-h" || name == "--help") {
    out << ToolHelp();
    return 0;
  }
  if (name == "-V" || name == "--version") {
    out << VersionText();
    return 0;
  }
  if (name == "help") {
    if (rest.empty()) {
      out << ToolHelp();
      return 0;
    }
    const Command* asked = FindCommand(rest[0]);
    if (rest.size() > 1 || asked == nullptr)
      throw UsageError("help: no command '" + rest[0] + "'" +
                       (asked == nullptr ? DidYouMean(rest[0], false) : ""));
    out << asked->help;
    return 0;
  }
  const Command* command = FindCommand(name);
  if (command == nullptr)
    throw UsageError("unknown command '" + Shown(name) + "'" + DidYouMean(name, true));

  // A copy, because the table is shared and const. Help and version become ordinary options of
  // each command, so they can be shortened or grouped like the rest.
  std::vector<OptionSpec> options = command->options;
  options.push_back({"help", 'h', false});
  options.push_back({"version", 'V', false});
  const CommandLine line = ParseCommandLine(name, options, rest);
  // Asked before CheckInputs, so "export --help" needs no file. The line has been parsed by then,
  // so an unknown option beside it is still an error.
  if (line.Has("help")) {
    out << command->help;
    return 0;
  }
  if (line.Has("version")) {
    out << VersionText();
    return 0;
  }
  CheckInputs(*command, line);
  if (!line.files.empty()) file = line.files[0];
  ToolPlatform platform;
  // Holds references to `line` and `platform`, which must therefore be declared before it and
  // outlive it.
  const Run run{line, out, err, out_is_terminal, platform, name, progress};
  if (!command->each) return command->once(run);
  // All output names are worked out and compared before the first input is processed. Inputs of
  // the same name from two folders can meet in one file under "-o DIR/", and the second would then
  // replace the first.
  if (command->output != nullptr) {
    std::vector<std::string> outputs;
    for (const std::string& input : line.files) outputs.push_back(command->output(run, input));
    RefuseCollisions(run, outputs);
  }
  // A ToolError from one input is reported there and the next input still runs; a UsageError ends
  // the whole loop and reaches RunTool.
  return ForEachInput(run, [&](const std::string& input) { return command->each(run, input); });
}

}  // namespace

std::vector<std::string_view> CommandNames() {
  std::vector<std::string_view> names;
  for (const Command& c : Commands()) names.push_back(c.name);
  return names;
}

// A status from Dispatch is returned as it is; whatever is thrown ends in one of the handlers and
// in the 2 at the end.
int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            bool out_is_terminal, std::ostream* progress) {
  std::string file;  // the file the command works on, once it is known
  try {
    return Dispatch(args, out, err, out_is_terminal, progress, file);
  } catch (const UsageError& e) {
    // Flushed first, so that output already produced comes before the message when both streams go
    // to one place.
    out.flush();
    err << "tavro-level: " << e.what() << "\n";
    // Only a known command is named in the hint: "export" leads to 'tavro-level export --help',
    // while a mistyped word or an empty line leads to the general help.
    const std::string command =
        args.empty() || FindCommand(args[0]) == nullptr ? "" : args[0] + " ";
    err << "Try 'tavro-level " << command << "--help'.\n";
  } catch (const ToolError& e) {
    out.flush();
    err << "tavro-level: " << e.what() << "\n";
  } catch (const FatalExit& e) {
    out.flush();
    err << "tavro-level: " << FatalMessage(e, "") << "\n";
  } catch (const std::bad_alloc&) {
    // bad_alloc is a std::exception, so this handler has to stand before that one to be reached.
    err << "tavro-level: " << (file.empty() ? "" : ShownText(file) + ": ") << "out of memory\n";
  } catch (const std::exception& e) {
    // A fault of the tool's own; what the library says of it may quote the input.
    err << "tavro-level: " << (file.empty() ? "" : ShownText(file) + ": ")
        << "internal error: " << Shown(e.what()) << "\n";
  } catch (...) {
    err << "tavro-level: " << (file.empty() ? "" : ShownText(file) + ": ") << "internal error\n";
  }
  return 2;
}

}  // namespace tavro::level_tool
