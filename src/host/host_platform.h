#pragma once
// The real host: SDL2 for the window and the keyboard, POSIX for the rest.

namespace tavro {

// Installs the real services as the platform and takes over Ctrl-C. Call once, first thing.
void InstallHostPlatform();

}  // namespace tavro
