#pragma once
// A PNG picture written a row at a time through libpng's row interface, so that no more than
// a row of it is held: each row's compressed bytes go to the sink as soon as libpng has them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/owner.h"

namespace tavro::level_tool {

class PngRowWriter {
 public:
  using Sink = std::function<void(std::string_view)>;

  // An RGB picture of that size, 8 bits a channel. The header goes to the sink at once.
  PngRowWriter(int width, int height, Sink sink);

  // The next row, width * 3 bytes.
  void Row(const std::uint8_t* rgb);
  // After the last row: the end of the picture.
  void Finish();

  // A sheet's rows repeat the row above more often than the pixel to the left: the Up
  // filter at zlib's level 3 takes about two thirds of the default's time (level 6 and a
  // filter chosen for each row), for files a little larger.
  static constexpr int kCompressionLevel = 3;

  // What libpng's callbacks reach, freed with libpng's structures.
  struct State;
  static void Destroy(State* state);

 private:
  void Flush();

  Owned<State, Destroy> state_;
  Sink sink_;
  int rows_left_;
};

}  // namespace tavro::level_tool
