// Writes the program's icon at each of its sizes as the PNG files of an icon theme,
// DIR/16x16/apps/tavro.png and so on, and as DIR/scalable/apps/tavro.svg. Run by the build.
// Usage: tavro_make_icons DIR
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "pixels/icon_png.h"
#include "pixels/window_icon.h"
#include "platform/owner.h"

namespace {

using tavro::Owned;

// The window's icon sizes (kIconSizes), and larger ones for launchers, software centres and HiDPI
// desktops: each a whole multiple of the sprite's 8 pixels, so every one is the same picture.
constexpr auto kThemeSizes = std::to_array({16, 32, 48, 64, 128, 256});

bool Write(const std::filesystem::path& dir, const std::string& name, const std::string& bytes) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  const std::filesystem::path file = dir / name;
  Owned<std::FILE, ::fclose> out(error ? nullptr : std::fopen(file.c_str(), "wb"));
  const bool written =
      out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
  // Closed here, for the error a full disk may give only then.
  if (out == nullptr || std::fclose(out.release()) != 0 || !written) {
    std::fprintf(stderr, "tavro_make_icons: cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavro_make_icons DIR\n");
    return 2;
  }
  const std::filesystem::path theme(argv[1]);
  for (const int size : kThemeSizes) {
    const std::string side = std::to_string(size);
    if (!Write(theme / (side + "x" + side) / "apps", "tavro.png",
               tavro::EncodePng(size, size, tavro::IconPixels(size))))
      return 1;
  }
  // For every other size, and desktops that draw icons at sizes of their own.
  return Write(theme / "scalable" / "apps", "tavro.svg", tavro::IconSvg()) ? 0 : 1;
}
