/*
 * Decodes PNG files through libpng's simplified API into tightly packed RGBA and compares two such
 * pictures with a small tolerance, keeping or removing the -actual file according to the outcome.
 */
#include "support/png_file.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>

#include "support/golden.h"
#include "support/host_files.h"

namespace tavro::testing {

std::uint32_t Picture::At(int x, int y) const {
  // Nothing checks the range: x and y must lie inside the picture.
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::optional<Picture> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it.
  image.format = PNG_FORMAT_RGBA;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

::testing::AssertionResult TextMatchesGolden(const std::string& path, const std::string& golden) {
  const auto got = ReadPng(path);
  const auto want = ReadPng(golden);
  const auto fail = [&] {
    return ::testing::AssertionFailure()
           << KeepActual(golden, ReadBytes(path).value_or("")) << ": ";
  };
  // Checked first, so an unreadable golden file leaves no -actual file behind.
  if (!want) return ::testing::AssertionFailure() << golden << " is no PNG";
  if (!got) return fail() << "no PNG";
  // Equal sizes also let the loop below use one index for both pictures.
  if (got->width != want->width || got->height != want->height)
    return fail() << got->width << " x " << got->height << ", not " << want->width << " x "
                  << want->height;
  int pixels = 0, most = 0;
  for (std::size_t i = 0; i < got->rgba.size(); i += 4) {
    int here = 0;
    for (std::size_t c = 0; c < 4; ++c)
      here = std::max(here, std::abs(int(got->rgba[i + c]) - int(want->rgba[i + c])));
    // A pixel counts once however many channels differ: differences of 3, 0, 40 and 0 add one
    // pixel and raise most to 40, which fails.
    pixels += here > 0;
    most = std::max(most, here);
  }
  if (pixels > 32 || most > 32) return fail() << pixels << " pixels differ, by up to " << most;
  ForgetActual(golden);
  return ::testing::AssertionSuccess();
}

}  // namespace tavro::testing
