#pragma once
// True-colour pictures and their PNG encoding (libpng).

#include <cstdint>
#include <string>
#include <vector>

namespace tavro::level_tool {

struct Image {
  int width = 0;
  int height = 0;
  bool alpha = false;                // RGBA when true, RGB otherwise
  std::vector<std::uint8_t> pixels;  // row by row, top row first, 8 bits a channel

  int Channels() const { return alpha ? 4 : 3; }
};

// The PNG file's bytes.
std::string EncodePng(const Image& image);

}  // namespace tavro::level_tool
