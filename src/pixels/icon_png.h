#pragma once
// A picture as the bytes of a PNG file, without a compression library: the pixels go into
// the file's zlib stream uncompressed (stored blocks), which every PNG reader takes. Only
// for the icon's few kilobytes, which the editor alone installs with nothing but SDL2.

#include <cstdint>
#include <span>
#include <string>

namespace tavro {

// width x height ARGB8888 pixels, row by row, as an 8-bit RGBA PNG.
std::string EncodePng(int width, int height, std::span<const std::uint32_t> pixels);

}  // namespace tavro
