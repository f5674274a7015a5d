#pragma once
// A cache for Xlib's compiled Compose table. On an X server SDL opens Xlib's input method,
// which reads the locale's Compose table (thousands of lines: dead keys, the Compose key) at
// every start, the largest part of the time to the window. Xlib can keep the table compiled
// in a folder of the user's and map it in at the next start; it does so by itself only where
// the user has made ~/.compose-cache or named a folder in XCOMPOSECACHE.

#include <optional>
#include <string>

#include "posix/posix_folders.h"

namespace tavro {

// The folder to name in XCOMPOSECACHE, made private to the user where missing:
// $XDG_CACHE_HOME/tavro/compose (~/.cache/tavro/compose). Nothing where the user has chosen
// already, where no X server is named (DISPLAY), where Xlib would keep no cache (`xlib_caches`
// false: for the superuser and for set-user-ID programs) or where the folder cannot be made.
std::optional<std::string> ComposeCacheFolder(const GetEnv& getenv, bool xlib_caches);

// Names that folder in XCOMPOSECACHE for this process, before the display is opened.
void KeepComposeCache();

}  // namespace tavro
