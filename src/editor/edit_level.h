#pragma once
// The editor itself: reads the keyboard, turns each character into at most one command on
// the level model, and shows a new frame after every character.

#include <cstdint>

namespace tavro {

// Runs until the quit command; the last frame is then on the screen.
void EditLevel();

// The command of one upper-cased character, without the frame that follows it.
void RunCommand(std::uint8_t c);

}  // namespace tavro
