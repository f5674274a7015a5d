#pragma once
// One frame of the editor, composed from nothing out of the level model and shown: black
// background, the 20 x 22 grid of tiles in base colour 2, the cursor (the selected tile in
// base colour 5 over the cell under it), and the start markers of the Mok and the ghosts
// a, b, c and d, in that order, each over what was drawn before it.

#include <cstdint>

#include "render/pattern.h"

namespace tavro {

// The start-marker sprite, the same for the Mok and the four ghosts; the window's icon is
// made from it too.
extern const Pattern kMokSprite;

// The palette index a start marker of base colour `colour` is drawn in; above 255 for the
// highest bases, which no palette holds.
constexpr long MarkerIndex(std::uint8_t colour) { return long{colour} + 5; }

// The start-marker sprite with its top-left corner at (x, y), in palette index
// MarkerIndex(colour); an index above 255 is fatal error 201 before the first pixel is set.
void PutMok(std::uint8_t x, std::uint8_t y, std::uint8_t colour);

// Rebuilds the whole frame in the frame buffer and presents it.
void ComposeFrame();

// Puts the cursor where ComposeFrame draws nothing of it, for a picture of the level alone:
// code 0, the tile that draws no pixel, on cell (1, 1).
void HideCursor();

}  // namespace tavro
