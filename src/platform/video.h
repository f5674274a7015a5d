#pragma once
// The display: "graphics mode" is the editor's window, "text mode" is the terminal alone.

#include <cstdint>
#include <string_view>

namespace tavro {

class VideoHost {
 public:
  virtual ~VideoHost() = default;
  // Opens the window, black, with this title. A host without a display is a fatal error.
  virtual void OpenWindow(std::string_view title) = 0;
  // Closes the window; the terminal is left as it is.
  virtual void CloseWindow() = 0;
};

// Display mode 13h: opens the editor's window, titled "Tavro - " and the level's name.
void SetGraphicsMode(std::string_view level_name);
// Display mode 03h: closes the window.
void SetTextMode();

}  // namespace tavro
