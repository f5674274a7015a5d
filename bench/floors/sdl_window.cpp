// The floor of the editor's window: a minimal SDL2 program that draws into its window's own
// surface, as the editor does, at the editor's size. It opens the window black, then on each
// key press fills the whole surface with another colour and presents it; it waits for events
// in between, and the close button ends it.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

int main(int, char**) {
  // Straight into the window's buffer, as the editor draws: no renderer behind the surface.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor_sdl_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Rect usable;
  SDL_GetDisplayUsableBounds(0, &usable);
  const int scale = std::max(1, std::min(usable.w / 320, usable.h / 240));
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        320 * scale, 240 * scale, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    std::fprintf(stderr, "floor_sdl_window: %s\n", SDL_GetError());
    return 1;
  }
  Uint8 level = 0;
  bool draw = true;
  for (;;) {
    if (draw) {
      draw = false;
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, level, 0, 0));
      SDL_UpdateWindowSurface(window);
    }
    SDL_Event e;
    if (SDL_WaitEvent(&e) == 0) return 1;
    if (e.type == SDL_QUIT) return 0;
    if (e.type == SDL_KEYDOWN) {
      level = static_cast<Uint8>(level == 0 ? 128 : 0);
      draw = true;
    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
      draw = true;
    }
  }
}
