/*
 * Ends the program on a fatal error, after one line that gives the error number and the place that
 * detected it. RunError takes a code and a source location, has FatalErrorLine format them, writes
 * the line to standard output and halts with the code. The file part of the line is a position in
 * kSourceFiles, found by matching the end of the path that the source location holds. The platform
 * must be installed before RunError is called, since the output goes through its process service.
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
    "platform/host/host_platform.cpp",
    "platform/host/posix_io.cpp",
    "platform/host/posix_process.cpp",
    "platform/host/posix_console.cpp",
    "platform/host/sdl_video.cpp",
    "platform/files.cpp",
    "platform/host/posix_files.cpp",
    "platform/keyboard.cpp",
    "platform/host/bios_keys.cpp",
    "platform/host/sdl_keyboard.cpp",
    "render/tile_patterns.cpp",
    "platform/host/palette.cpp",
    "platform/host/letterbox.cpp",
    "tool/numbers.cpp",
    "tool/check.cpp",
    "tool/info.cpp",
    "tool/maps/tiled_map.cpp",
    "tool/maps/tmx.cpp",
    "tool/maps/tiled_json.cpp",
    "tool/png.cpp",
    "tool/picture.cpp",
    "tool/tool_platform.cpp",
    "tool/cli.cpp",
    "tool/help.cpp",
    "tool/commands.cpp",
    "tool/tavro_level.cpp",
    "platform/host/scale.cpp",
    "platform/utf8.cpp",
    "platform/host/sdl_display.cpp",
    "platform/host/posix_name_hint.cpp",
    "platform/host/key_text.cpp",
    "tool/bounded_input.cpp",
    "tool/quote.cpp",
    "tool/maps/map_numbers.cpp",
    "tool/maps/json_tree.cpp",
    "tool/maps/layer_data.cpp",
    "tool/maps/tileset_file.cpp",
    "files/recovery_copy.cpp",
    "editor/recovery.cpp",
    "platform/host/posix_recovery.cpp",
    "tool/recover.cpp",
    "platform/host/window_painter.cpp",
    "platform/host/sdl_surface_painter.cpp",
    "platform/host/sdl_texture_painter.cpp",
    "platform/host/window_fit.cpp",
    "platform/host/window_icon.cpp",
    "platform/host/sdl_fullscreen.cpp",
    "platform/host/x11_desktop.cpp",
    "platform/host/icon_png.cpp",
    "platform/host/make_icons.cpp",
    "tool/input.cpp",
    "tool/text_form.cpp",
    "tool/diff.cpp",
    "tool/sheet.cpp",
    "tool/maps/world.cpp",
    "platform/host/x11_background.cpp",
    "tool/command_run.cpp",
    "tool/level_commands.cpp",
    "tool/map_commands.cpp",
    "tool/text_commands.cpp",
    "platform/host/posix_folders.cpp",
    "platform/host/x11_compose_cache.cpp",
    "platform/host/session_bus.cpp",
    "level/level_bytes.cpp",
    "render/icon.cpp",
    "platform/shown_text.cpp",
    "tool/merge.cpp",
    "tool/export_form.cpp",
    "tool/merge_commands.cpp",
    "tool/report_commands.cpp",
    "tool/progress.cpp",
    "tool/natural_order.cpp",
    "tool/sort_option.cpp",
    "tool/output_stream.cpp",
    "tool/png_rows.cpp",
    "tool/label_font.cpp",
    "tool/level_picture.cpp",
    "tool/finding_marks.cpp",
    "tool/label_name.cpp",
    "tool/diff_picture.cpp",
    "tool/gallery_page.cpp",
    "tool/gallery.cpp",
    "platform/host/wayland_shm_painter.cpp",
});

// True when tail is the whole path or its last components. The character before the tail must be a
// slash, so main.cpp matches src/main.cpp but not src/domain.cpp.
bool EndsWithPath(std::string_view path, std::string_view tail) {
  // Keeps the subtraction below from wrapping round for a path shorter than the tail.
  if (path.size() < tail.size()) return false;
  if (path.substr(path.size() - tail.size()) != tail) return false;
  return path.size() == tail.size() || path[path.size() - tail.size() - 1] == '/';
}

}  // namespace

// The first match wins, and counting from 1 leaves 0 free for a path that matches nothing. A path
// ending in platform/checked.cpp matches the thirteenth entry and gives 13, printed as 000D.
std::uint16_t SourceFileNumber(std::string_view path) {
  for (std::size_t i = 0; i < kSourceFiles.size(); ++i) {
    if (EndsWithPath(path, kSourceFiles[i])) return static_cast<std::uint16_t>(i + 1);
  }
  return 0;
}

std::string FatalErrorLine(std::uint16_t code, std::source_location where) {
  // The longest line has a five-digit code and takes 34 characters, so it fits with room to spare.
  // A line number keeps its low 16 bits to stay within four hex digits: 70000 is 11170h and prints
  // as 1170.
  char line[64];
  // Unlike DOS: [fatal-line-end] the line ends with LF alone, as the console's lines do.
  std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.\n", code,
                static_cast<unsigned>(SourceFileNumber(where.file_name())),
                static_cast<unsigned>(where.line() & 0xFFFF));
  return line;
}

// The line is written before Halt, because nothing here runs after it. This function is declared
// noreturn, so Halt must not come back.
void RunError(std::uint16_t code, std::source_location where) {
  InstalledPlatform().process->WriteStdout(FatalErrorLine(code, where));
  Halt(code);
}

}  // namespace tavro
