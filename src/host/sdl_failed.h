#pragma once
// SDL failing where the program cannot go on: the reason SDL gives on standard error, then
// the fatal error of a missing display, or of a lost one where the compositor has gone.

#include <cstdio>
#include <source_location>
#include <string>
#include <string_view>

#include <SDL.h>

#include "host/sdl_display.h"
#include "platform/fatal.h"

namespace tavro {

// Unlike DOS: [no-display] there may be no display at all.
[[noreturn]] inline void SdlFailed(std::string_view what,
                                   std::source_location where = std::source_location::current()) {
  EndIfDisplayLost(where);
  std::fprintf(stderr, "tavro: %s: %s\n", std::string(what).c_str(), SDL_GetError());
  RunError(kErrorNoDisplay, where);
}

}  // namespace tavro
