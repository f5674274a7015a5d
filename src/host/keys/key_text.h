#pragma once
// Which text input is a key's own. SDL queues the text a key types right behind its key-down
// and stamps both with its clock as it queues them; an input method's text comes on its own,
// and a poll of SDL's queue may end between a key-down and its text.

#include <SDL_events.h>

namespace tavro {

// The keys of the keypad that may type a character, its signs included.
bool OnKeypad(SDL_Scancode s);
// Whether the key may type a text of its own: SDL names a key by the character it types, and
// keys without one by their place (SDLK_SCANCODE_MASK); the keypad's keys type theirs with
// NumLock.
bool TypesCharacters(const SDL_Keysym& k);
// Whether the text is one the key types itself, in whatever shift state: its letter in
// either case, one ASCII character for the keypad, and one character for any other key with
// a character, since SDL does not tell which characters the layout puts on it (it names the
// keys of the digit row by their digits on every layout).
bool IsOwnText(const SDL_Keysym& k, const char* utf8);
// Whether the text was queued right behind the key-down, for the same window.
bool IsBehind(const SDL_KeyboardEvent& key, const SDL_TextInputEvent& text);
// Whether a text that SDL queues at `now` or later could still be right behind the key-down.
bool TextMayFollow(const SDL_KeyboardEvent& key, Uint32 now);

}  // namespace tavro
