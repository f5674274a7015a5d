#include "host/letterbox.h"

namespace tavro {

PictureRect FitFourByThree(int window_w, int window_h) {
  int w = window_w;
  int h = window_h;
  if (window_w * 3 > window_h * 4) {
    w = (window_h * 4 + 1) / 3;  // the nearest whole width
  } else {
    h = (window_w * 3 + 2) / 4;  // the nearest whole height
  }
  return {(window_w - w) / 2, (window_h - h) / 2, w, h};
}

}  // namespace tavro
