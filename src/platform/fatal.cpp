/*
 * Reports a fatal error as one line on standard output, then ends the program. RunError has
 * FatalErrorLine build the text, and that asks SourceFileNumber to turn the path in the source
 * location into a number. The number is a place in a fixed list, so moving or removing an entry
 * changes the numbers of those after it.
 */
#include "platform/fatal.h"

#include <array>
#include <cstdio>

#include "platform/platform.h"
#include "platform/process.h"

namespace tavro {

namespace {

// Every source file under src/, in this order; a test holds the list against the tree.
// The error line names a file by its place here, so add new files at the end.
constexpr auto kSourceFiles = std::to_array<std::string_view>({
    "main.cpp",
    "editor/program.cpp",
    "level/level.cpp",
    "editor/edit_level.cpp",
    "files/binary_level.cpp",
    "files/export_level.cpp",
    "render/frame_buffer.cpp",
    "render/tiles.cpp",
    "render/compose.cpp",
    "platform/platform.cpp",
    "platform/process.cpp",
    "platform/fatal.cpp",
    "platform/checked.cpp",
    "platform/console.cpp",
    "platform/cp437.cpp",
    "platform/video.cpp",
    "host/host_platform.cpp",
    "posix/posix_io.cpp",
    "posix/posix_process.cpp",
    "posix/posix_console.cpp",
    "host/sdl_video.cpp",
    "platform/files.cpp",
    "posix/posix_files.cpp",
    "platform/keyboard.cpp",
    "host/keys/bios_keys.cpp",
    "host/keys/sdl_keyboard.cpp",
    "render/tile_patterns.cpp",
    "pixels/palette.cpp",
    "host/letterbox.cpp",
    "tool/common/numbers.cpp",
    "tool/forms/check.cpp",
    "tool/forms/info.cpp",
    "tool/maps/tiled_map.cpp",
    "tool/maps/tmx.cpp",
    "tool/maps/tiled_json.cpp",
    "tool/pictures/png.cpp",
    "tool/pictures/frame_picture.cpp",
    "tool/common/tool_platform.cpp",
    "tool/cli.cpp",
    "tool/help.cpp",
    "tool/commands.cpp",
    "tool/tavro_level.cpp",
    "pixels/scale.cpp",
    "platform/utf8.cpp",
    "host/sdl_display.cpp",
    "posix/posix_name_hint.cpp",
    "host/keys/key_text.cpp",
    "tool/common/bounded_input.cpp",
    "tool/common/quote.cpp",
    "tool/maps/map_numbers.cpp",
    "tool/maps/json_tree.cpp",
    "tool/maps/layer_data.cpp",
    "tool/maps/tileset_file.cpp",
    "files/recovery_copy.cpp",
    "editor/recovery.cpp",
    "posix/posix_recovery.cpp",
    "tool/recover.cpp",
    "host/window_painter.cpp",
    "host/sdl_surface_painter.cpp",
    "host/sdl_texture_painter.cpp",
    "host/window_fit.cpp",
    "pixels/window_icon.cpp",
    "host/sdl_fullscreen.cpp",
    "host/x11/x11_desktop.cpp",
    "pixels/icon_png.cpp",
    "pixels/make_icons.cpp",
    "tool/common/input.cpp",
    "tool/forms/text_form.cpp",
    "tool/forms/diff.cpp",
    "tool/pictures/sheet.cpp",
    "tool/maps/world.cpp",
    "host/x11/x11_background.cpp",
    "tool/command_run.cpp",
    "tool/forms/level_commands.cpp",
    "tool/maps/map_commands.cpp",
    "tool/forms/text_commands.cpp",
    "posix/posix_folders.cpp",
    "host/x11/x11_compose_cache.cpp",
    "host/session_bus.cpp",
    "level/level_bytes.cpp",
    "render/icon.cpp",
    "platform/shown_text.cpp",
    "tool/git/merge.cpp",
    "tool/forms/export_form.cpp",
    "tool/git/merge_commands.cpp",
    "tool/forms/report_commands.cpp",
    "tool/common/progress.cpp",
    "tool/common/natural_order.cpp",
    "tool/common/sort_option.cpp",
    "tool/common/output_stream.cpp",
    "tool/pictures/png_rows.cpp",
    "tool/pictures/label_font.cpp",
    "tool/pictures/level_picture.cpp",
    "tool/pictures/finding_marks.cpp",
    "tool/pictures/label_name.cpp",
    "tool/pictures/diff_picture.cpp",
    "tool/gallery/gallery_page.cpp",
    "tool/gallery/gallery.cpp",
    "host/wayland/wayland_shm_painter.cpp",
    "tool/pictures/level_survey.cpp",
    "posix/posix_module.cpp",
    "tool/pictures/label_drawer.cpp",
    "tool/maps/tiled_extension.cpp",
    "posix/posix_outputs.cpp",
    "tool/common/output_file.cpp",
    "tool/gallery/gallery_folder.cpp",
    "host/wayland/shm_rows.cpp",
    "host/wayland/wayland_probe.cpp",
    "tool/forms/new_level.cpp",
    "tool/git/git_hook.cpp",
});

// True when `path` is `tail`, or ends with it just after a slash. The folders in front of a listed
// path therefore do not matter: "src/platform/fatal.cpp" matches "platform/fatal.cpp".
bool EndsWithPath(std::string_view path, std::string_view tail) {
  // A shorter path must be turned away first: the unsigned subtraction below would wrap round and
  // substr would throw.
  if (path.size() < tail.size()) return false;
  if (path.substr(path.size() - tail.size()) != tail) return false;
  // Equal lengths are settled first, because then no character stands before the tail to be looked
  // at. The slash keeps "src/domain.cpp" from passing for "main.cpp".
  return path.size() == tail.size() || path[path.size() - tail.size() - 1] == '/';
}

}  // namespace

// Searches from the front, so the first entry that matches gives the number.
std::uint16_t SourceFileNumber(std::string_view path) {
  for (std::size_t i = 0; i < kSourceFiles.size(); ++i) {
    // Places count from 0 and numbers from 1, which keeps 0 free for no match:
    // "platform/fatal.cpp" is found at i = 11 and gives 12.
    if (EndsWithPath(path, kSourceFiles[i])) return static_cast<std::uint16_t>(i + 1);
  }
  return 0;
}

std::string FatalErrorLine(std::uint16_t code, std::source_location where) {
  // Room for the longest line: with a five-digit code it is 34 characters and the null.
  char line[64];
  // Unlike DOS: [fatal-line-end] the line ends with LF alone, as the console's lines do.
  std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.\n", code,
                static_cast<unsigned>(SourceFileNumber(where.file_name())),
                static_cast<unsigned>(where.line() & 0xFFFF));
  return line;
}

// The default location is taken where RunError is called, so a helper that should blame its own
// caller has to pass that location on.
void RunError(std::uint16_t code, std::source_location where) {
  InstalledPlatform().process->WriteStdout(FatalErrorLine(code, where));
  // Comes after the write, since control must not come back from here: RunError is declared
  // [[noreturn]], and returning from it would be undefined behaviour.
  Halt(code);
}

}  // namespace tavro
