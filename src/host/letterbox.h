#pragma once
// Where the picture goes in a window of any size: the largest 4:3 rectangle that fits,
// centred, as the 320 x 200 frame filled a 4:3 screen (each pixel 1.2 times as tall as
// wide). The rest of the window is black.

namespace tavro {

struct PictureRect {
  int x, y, w, h;
};

PictureRect FitFourByThree(int window_w, int window_h);

}  // namespace tavro
