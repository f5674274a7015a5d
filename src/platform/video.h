#pragma once
// The display: "graphics mode" is the editor's window, "text mode" is the terminal alone.
// Frames reach the window whole, as 320 x 200 palette indices of the display mode 13h
// palette (palette.h), and the window's title can show the editor's state.

#include <cstdint>
#include <string_view>

namespace tavro {

// One frame: 320 x 200 palette indices, row by row.
inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kFrameBytes = kScreenWidth * kScreenHeight;
// On the 4:3 screen the frame was made for, its 200 rows show as 240 square ones.
inline constexpr int kShownHeight = kScreenWidth * 3 / 4;

class VideoHost {
 public:
  virtual ~VideoHost() = default;
  // Opens the window, black, with this title. A host without a display is a fatal error.
  virtual void OpenWindow(std::string_view title) = 0;
  // Closes the window; the terminal is left as it is.
  virtual void CloseWindow() = 0;
  // Shows the frame at once: 64000 palette indices, 320 per row, top row first.
  virtual void Present(const std::uint8_t* frame) = 0;
  // UTF-8 text.
  virtual void SetTitle(std::string_view title) = 0;
};

// Display mode 13h: opens the editor's window, titled "Tavro - " and the level's name.
// In both titles a byte that is not part of a well-formed UTF-8 character shows as U+FFFD.
void SetGraphicsMode(std::string_view level_name);
// Display mode 03h: closes the window.
void SetTextMode();

// Copies a frame of 64000 palette indices to the screen, the whole frame at once.
void PresentFrame(const std::uint8_t* frame);

// The window's title.
void SetWindowCaption(std::string_view text);

}  // namespace tavro
