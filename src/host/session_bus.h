#pragma once
// SDL connects to the desktop's session bus (D-Bus) as its video starts, for the screen saver
// and input methods. Where the environment names no bus, libdbus forks the process to run
// dbus-launch, which finds or starts a bus for the X display; where no dbus-launch is
// installed, that fork of a process holding SDL and its libraries is all the search does, and
// it costs about a tenth of the time to the window.

#include <string>

#include "posix/posix_folders.h"

namespace tavro {

// Where libdbus installs dbus-launch, the first place it runs it from; then PATH.
inline constexpr const char* kDbusLaunch = "/usr/bin/dbus-launch";

// Whether libdbus could find a session bus: the environment names an address (right or
// wrong), the user's bus socket $XDG_RUNTIME_DIR/bus exists, or dbus-launch can be run from
// `dbus_launch` or from a folder in PATH.
bool SessionBusFindable(const GetEnv& getenv, const std::string& dbus_launch);

// Where no bus could be found, names an address that fails at once: SDL then goes without a
// bus, as after the fruitless search, without the fork. Before the display is opened.
void SkipFruitlessBusSearch();

}  // namespace tavro
