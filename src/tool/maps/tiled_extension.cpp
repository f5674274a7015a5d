/*
 * Puts a symbolic link in the user's Tiled configuration folder that leads to the extension
 * installed with the running program. It finds that copy from the program's own place, works out
 * Tiled's folder from the environment, and then acts on what stands where the link belongs:
 * nothing, a link that already leads there, a link that leads elsewhere, or something that is no
 * link. Only a link that leads elsewhere needs --force.
 */
#include "tool/maps/tiled_extension.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/shown_text.h"
#include "tool/common/tool_error.h"

namespace tavro::level_tool {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHelp = R"HELP(Usage: tavro-level install-tiled [--force]

Makes Tiled open and save levels: links the Tiled extension that came with
tavro-level into your Tiled extension folder, as
$XDG_CONFIG_HOME/tiled/extensions/tavro (~/.config/tiled/extensions/tavro
where XDG_CONFIG_HOME is not set). Tiled loads it when it next starts. File >
Open then takes NAME.RAW, and Save writes NAME.RAW and NAME.LEV, both through
tavro-level, which the extension finds on PATH or where the environment
variable TAVRO_LEVEL says.

The link leads to tavro-level's own copy of the extension, so an upgrade of
one is an upgrade of both. Where the folder already holds that link, nothing
changes. A link that leads elsewhere is replaced only with --force, and the
message names where it led; a file or folder of its own there is never
touched.

Options:
  --force     replace a link that leads elsewhere
  -h, --help  show this help

Exit status:
  0  the link is in place
  2  a usage error, no extension beside tavro-level, or something else
     already in the extension folder's place

Example:
  tavro-level install-tiled
)HELP";

// The extension as installed beside the program: the same folder under share/ that the
// install puts it in, found from wherever the program was installed or built.
fs::path OurExtension() {
  std::error_code ec;
  // Linux's link to the running executable, which gives its real place even when it was started
  // through PATH or another link.
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw ToolError("cannot find where tavro-level is: " + ec.message());
  // Any ".." is folded away in the text, so that one install gives the same spelling each time;
  // InstallTiled compares an existing link with it.
  const fs::path folder =
      (program.parent_path() / TAVRO_TILED_EXTENSION_FROM_BIN).lexically_normal();
  // This one script stands for the whole extension; without the test, the link could lead to
  // nothing.
  if (!fs::is_regular_file(folder / "tavro.js", ec))
    throw ToolError("there is no Tiled extension in " + ShownText(folder.string()) +
                    ", where this tavro-level's install puts it");
  return folder;
}

// Where Tiled 1.8 looks for extensions: its folder in the user's configuration.
fs::path ExtensionFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
  if (config != nullptr && fs::path(config).is_absolute())
    return fs::path(config) / "tiled" / "extensions";
  // Reached when XDG_CONFIG_HOME is unset, empty or relative, as an empty path is not absolute
  // either.
  const char* home = std::getenv("HOME");
  if (home == nullptr || !fs::path(home).is_absolute())
    throw ToolError(
        "neither XDG_CONFIG_HOME nor HOME names a folder, so there is no Tiled "
        "extension folder");
  return fs::path(home) / ".config" / "tiled" / "extensions";
}

std::string PathText(const fs::path& path) { return ShownText(path.string()); }

// Puts a link to `target` at `link` in one step, replacing the link that is there.
void ReplaceLink(const fs::path& target, const fs::path& link) {
  // The new link gets a random name in the same folder and is then renamed over the old one.
  // Removing the old link first would leave a moment, or after a failure a lasting state, with no
  // link at all.
  const fs::path fresh =
      link.parent_path() / (".tavro-link-" + std::to_string(std::random_device{}()));
  std::error_code ec;
  fs::create_directory_symlink(target, fresh, ec);
  if (!ec) fs::rename(fresh, link, ec);
  // Either step may have failed. The cleanup has an error code of its own, so that the message
  // still gives the first cause.
  if (ec) {
    std::error_code ignored;
    fs::remove(fresh, ignored);
    throw ToolError("cannot link " + PathText(link) + ": " + ec.message());
  }
}

}  // namespace

std::string_view InstallTiledHelp() { return kHelp; }

int InstallTiled(const Run& run) {
  if (!run.line.files.empty()) throw UsageError("install-tiled takes no file");
  const fs::path ours = OurExtension();
  const fs::path folder = ExtensionFolder();
  const fs::path link = folder / "tavro";
  std::error_code ec;
  // symlink_status does not follow the link, so one whose target is gone still counts as there and
  // is treated as a link.
  const fs::file_status status = fs::symlink_status(link, ec);
  // A missing file may be reported through ec too, and on a first install that is the expected
  // case.
  if (ec && ec != std::errc::no_such_file_or_directory)
    throw ToolError("cannot look at " + PathText(link) + ": " + ec.message());
  if (!fs::exists(status)) {
    fs::create_directories(folder, ec);
    // Needs no temporary name: if something has appeared at that place meanwhile, the call fails
    // and does not replace it.
    if (!ec) fs::create_directory_symlink(ours, link, ec);
    if (ec) throw ToolError("cannot link " + PathText(link) + ": " + ec.message());
    run.out << "linked " << PathText(link) << " to " << PathText(ours)
            << "; Tiled loads it when it next starts\n";
    return 0;
  }
  // Comes before --force is looked at, so that the option cannot replace a real file or folder.
  if (!fs::is_symlink(status))
    throw ToolError(PathText(link) + " is already there and is no link; move it away to install");
  const fs::path old = fs::read_symlink(link, ec);
  if (ec) throw ToolError("cannot read the link " + PathText(link) + ": " + ec.message());
  // Compares the paths as written, resolving neither, so another spelling of the same folder
  // counts as leading elsewhere.
  if (old == ours) {
    run.out << PathText(link) << " already links to " << PathText(ours) << "\n";
    return 0;
  }
  if (!run.line.Has("force"))
    throw ToolError(PathText(link) + " already links to " + PathText(old) +
                    "; give --force to link it to " + PathText(ours) + " instead");
  ReplaceLink(ours, link);
  run.out << "linked " << PathText(link) << " to " << PathText(ours) << " in place of "
          << PathText(old) << "\n";
  return 0;
}

}  // namespace tavro::level_tool
