#pragma once
// Owners of SDL's resources, each freed the way SDL frees it, when its owner goes.

#include <SDL.h>

#include "platform/owner.h"

namespace tavro {

using WindowHandle = Owned<SDL_Window, SDL_DestroyWindow>;
using SurfaceHandle = Owned<SDL_Surface, SDL_FreeSurface>;
using RendererHandle = Owned<SDL_Renderer, SDL_DestroyRenderer>;
using TextureHandle = Owned<SDL_Texture, SDL_DestroyTexture>;

}  // namespace tavro
