#pragma once
// What each of the shared-memory buffers of a Wayland window has to draw before it is shown
// again, and which rows of the window the compositor is told have changed: the painter's
// bookkeeping, in plain arithmetic, apart from the Wayland calls. A buffer that the compositor
// still reads misses the frames drawn meanwhile; it keeps the picture rows they changed, and
// draws them with its own once it is used again.

#include <array>
#include <cstddef>

#include "host/letterbox.h"

namespace tavro {

// How one buffer is brought up to date before it is handed to the compositor.
struct ShmUpdate {
  enum class Kind {
    kNothing,  // none of the changed rows shows: the buffer is not handed over
    kWhole,    // all of the window, the picture and the black around it
    kRows,     // rows top .. bottom - 1 of the picture rectangle `to`
  };
  Kind kind = Kind::kNothing;
  PictureRect to{};
  int top = 0;
  int bottom = 0;
  // The rows of the window the compositor is told to read again: damage_y .. damage_y +
  // damage_h - 1, all of its width.
  int damage_y = 0;
  int damage_h = 0;
};

class ShmRows {
 public:
  // One more than a compositor holds at once, so that a frame never waits for one.
  static constexpr std::size_t kBuffers = 3;

  // A window of w x h pixels, at least 1 x 1: no buffer shows anything of it yet.
  void Resize(int w, int h);

  // All of the window through buffer `i`: the picture, or black where there is none yet.
  // Every other buffer is to be drawn whole too when it is next used.
  ShmUpdate Whole(std::size_t i, bool picture);

  // Picture rows first .. first + count - 1 have changed, to be shown through buffer `i`,
  // which draws them with any it missed while the compositor held it.
  ShmUpdate Rows(std::size_t i, int first, int count);

 private:
  struct Stale {
    bool whole = true;  // to be drawn whole: it shows no picture, or not the window's size
    // Picture rows first .. end - 1 changed since it was last drawn; none where end <= first.
    int first = 0;
    int end = 0;
  };

  ShmUpdate WholeUpdate() const;

  std::array<Stale, kBuffers> buffers_{};
  int w_ = 1;
  int h_ = 1;
};

}  // namespace tavro
