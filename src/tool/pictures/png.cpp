/*
 * Encodes a whole in-memory Image as PNG and returns the bytes in a string, throwing ToolError
 * with libpng's message on failure.
 */
#include "tool/pictures/png.h"

#include <png.h>

#include "tool/common/tool_error.h"

namespace tavro::level_tool {

std::string EncodePng(const Image& image) {
  // libpng's simplified interface reports errors in the control structure, with no longjmp
  // through this code.
  png_image control{};
  control.version = PNG_IMAGE_VERSION;
  control.width = static_cast<png_uint_32>(image.width);
  control.height = static_cast<png_uint_32>(image.height);
  control.format = image.alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const png_int_32 stride = image.width * image.Channels();
  png_alloc_size_t size = 0;
  // With no buffer, this call only works out the size the encoded picture needs, so the string can
  // be allocated once.
  if (!png_image_write_to_memory(&control, nullptr, &size, 0, image.pixels.data(), stride, nullptr))
    throw ToolError(std::string("cannot encode the PNG: ") + control.message);
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&control, bytes.data(), &size, 0, image.pixels.data(), stride,
                                 nullptr))
    throw ToolError(std::string("cannot encode the PNG: ") + control.message);
  // The second call sets size to the bytes really written, so the string is cut to that.
  bytes.resize(size);
  return bytes;
}

}  // namespace tavro::level_tool
