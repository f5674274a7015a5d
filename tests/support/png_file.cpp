/*
 * Decodes a PNG file into RGBA bytes through libpng's simplified API, and reads single pixels back
 * as one number.
 */
#include "support/png_file.h"

#include <png.h>

namespace tavro::testing {

std::uint32_t Picture::At(int x, int y) const {
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  // Red ends up in the top byte and alpha in the lowest: bytes 1, 2, 3, 4 give 0x01020304.
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::optional<Picture> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // Set after the header is read, since that step fills in the file's own format; the buffer size
  // below depends on it.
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

}  // namespace tavro::testing
