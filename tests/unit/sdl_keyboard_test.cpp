/*
 * Checks how SDL events become keystrokes, each a character and a scan code, and how window events
 * become calls on a WindowControl. Small builders make the events by hand, Feed passes them to a
 * KeyTranslator with the time of the last one, and Drain takes out what was typed, which Show
 * turns into text for comparing. Tables of cases go through Translated, which starts a new
 * translator each time; tests about state kept between calls build their own translator and feed
 * it in steps. Time matters too: a key and its text are paired by their stamps, so some tests set
 * the stamps and the clock themselves. The last test runs SdlKeyboard on SDL's real queue.
 */
#include "host/keys/sdl_keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tavro {
namespace {

// Stands in for the real window and only records what the translator asks of it. The counts are
// never reset, so a test that feeds several times compares running totals. The translator is built
// on a reference to it, so the window is declared first and outlives the translator.
class RecordingWindow final : public WindowControl {
 public:
  void ToggleFullscreen() override { ++fullscreen_toggles; }
  void Redraw() override { ++redraws; }
  void DisplayChanged(int display) override { displays.push_back(display); }
  int fullscreen_toggles = 0;
  int redraws = 0;
  std::vector<int> displays;
};

using Events = std::vector<SDL_Event>;

// The pressed or released state follows from the type, so the two cannot disagree. Timestamp and
// window are not set here; where pairing a key with its text depends on them, At fills them in.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod, Uint8 repeat) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

// A repeat of 1 marks the key-downs that come while a key is held; the first press has 0.
SDL_Event Down(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  return KeyEvent(SDL_KEYDOWN, scancode, sym, mod, repeat);
}

// The text lives in a fixed array inside the event, so the copy stops one byte short of its end to
// leave room for the terminator. A longer text would be cut, perhaps inside a UTF-8 character; the
// longest used here, a, the euro sign and ç, takes 1 + 3 + 2 = 6 bytes.
SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

SDL_Event Window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

SDL_Event Quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

// One press and release as SDL queues it: key-down, its text input if it has one, key-up.
Events Press(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE,
             const char* text = nullptr) {
  // The same modifiers go on the key-down and the key-up, as if they were held throughout. A null
  // text means that no text event is queued at all, which is how keys such as F1 or Ctrl+C are
  // given.
  Events events{Down(scancode, sym, mod)};
  if (text != nullptr) events.push_back(Text(text));
  events.push_back(KeyEvent(SDL_KEYUP, scancode, sym, mod, 0));
  return events;
}

// Empties the translator's queue, oldest keystroke first, so a second call on the same translator
// shows only what was typed since.
std::vector<Keystroke> Drain(KeyTranslator& t) {
  std::vector<Keystroke> out;
  while (t.HasKeystroke()) out.push_back(t.TakeKeystroke());
  return out;
}

// Hands the events over in one call, as a poll of SDL's queue at the time of the last would.
void Feed(KeyTranslator& t, const Events& events) {
  // The time passed never runs ahead of the last event, and is 0 for an empty list. A test in
  // which time goes by without events therefore has to call Translate itself.
  t.Translate(events, events.empty() ? 0 : events.back().common.timestamp);
}

// Each call has its own window and translator, so no held key or unfinished number leaks from one
// case into the next. It also expects that no break was requested, so Ctrl+Pause cannot be tested
// through it, and it drops whatever the window recorded.
std::vector<Keystroke> Translated(const Events& events) {
  RecordingWindow window;
  KeyTranslator t(window);
  Feed(t, events);
  EXPECT_FALSE(t.TakeBreakRequest());
  return Drain(t);
}

// Two hexadecimal bytes per keystroke make a failure readable: Right and then Enter give " 00:4D
// 0D:1C". An empty list becomes " nothing", so a key that types nothing is told apart from the
// keystroke 00:00.
std::string Show(const std::vector<Keystroke>& keys) {
  std::string s;
  char buf[16];
  for (const Keystroke& k : keys) {
    std::snprintf(buf, sizeof buf, " %02X:%02X", k.character, k.scan_code);
    s += buf;
  }
  return s.empty() ? " nothing" : s;
}

// One row of a table: the label printed on a mismatch, the events fed in one go, and the
// keystrokes they must give. An empty expected list means that the events type nothing.
struct Case {
  const char* what;
  Events events;
  std::vector<Keystroke> expected;
};

// A character of 0 marks keys known by their scan code alone, and the modifiers pick a different
// code: F1 is 3B, with Shift 54 and with Ctrl 5E. Ctrl+2 and Ctrl+1 show that a character of 0 is
// not the same as no keystroke: the first gives 00:03, the second nothing. Keypad 8 with NumLock
// brings a text as well, yet gives one keystroke, 38:48, so its digit must not be typed a second
// time.
TEST(KeyTranslator, KeysGiveWhatTheBiosReadGave) {
  const Case cases[] = {
      {"Right", Press(SDL_SCANCODE_RIGHT, SDLK_RIGHT), {{0, 0x4D}}},
      {"Shift+Right", Press(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LSHIFT), {{0, 0x4D}}},
      {"F1", Press(SDL_SCANCODE_F1, SDLK_F1), {{0, 0x3B}}},
      {"Shift+F1", Press(SDL_SCANCODE_F1, SDLK_F1, KMOD_RSHIFT), {{0, 0x54}}},
      {"Ctrl+F1", Press(SDL_SCANCODE_F1, SDLK_F1, KMOD_LCTRL), {{0, 0x5E}}},
      {"Alt+F5", Press(SDL_SCANCODE_F5, SDLK_F5, KMOD_LALT), {{0, 0x6C}}},
      {"Alt+F10", Press(SDL_SCANCODE_F10, SDLK_F10, KMOD_LALT), {{0, 0x71}}},
      {"Ctrl+Left", Press(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_RCTRL), {{0, 0x73}}},
      {"Ctrl+Right", Press(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LCTRL), {{0, 0x74}}},
      {"PgDn", Press(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), {{0, 0x51}}},
      {"Delete", Press(SDL_SCANCODE_DELETE, SDLK_DELETE), {{0, 0x53}}},
      {"Home", Press(SDL_SCANCODE_HOME, SDLK_HOME), {{0, 0x47}}},
      {"F6", Press(SDL_SCANCODE_F6, SDLK_F6), {{0, 0x40}}},
      {"F12", Press(SDL_SCANCODE_F12, SDLK_F12), {}},
      {"Ctrl+Up", Press(SDL_SCANCODE_UP, SDLK_UP, KMOD_LCTRL), {}},
      {"Alt+Left", Press(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LALT), {}},
      {"Enter", Press(SDL_SCANCODE_RETURN, SDLK_RETURN), {{0x0D, 0x1C}}},
      {"keypad Enter", Press(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), {{0x0D, 0x1C}}},
      {"Esc", Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), {{0x1B, 0x01}}},
      {"Tab", Press(SDL_SCANCODE_TAB, SDLK_TAB), {{0x09, 0x0F}}},
      {"Shift+Tab", Press(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT), {{0, 0x0F}}},
      {"Backspace", Press(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), {{0x08, 0x0E}}},
      {"Ctrl+C", Press(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), {{0x03, 0x2E}}},
      {"Ctrl+2, the NUL character", Press(SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL), {{0, 0x03}}},
      {"Ctrl+1", Press(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL), {}},
      {"Alt+L, its text left out", Press(SDL_SCANCODE_L, SDLK_l, KMOD_LALT, "l"), {{0, 0x26}}},
      {"Alt+Shift+L", Press(SDL_SCANCODE_L, SDLK_l, KMOD_LALT | KMOD_LSHIFT, "L"), {{0, 0x26}}},
      {"Alt+1", Press(SDL_SCANCODE_1, SDLK_1, KMOD_LALT, "1"), {{0, 0x78}}},
      {"right Alt as Alt", Press(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "q"), {{0, 0x10}}},
      // With Left Alt held too, the key is an Alt chord whatever Right Alt makes it type.
      {"both Alts", Press(SDL_SCANCODE_0, SDLK_0, KMOD_RALT | KMOD_LALT, "@"), {{0, 0x81}}},
      {"Alt+Space", Press(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LALT, " "), {{0x20, 0x39}}},
      {"Alt+; (no such key in the table)",
       Press(SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_LALT, ";"),
       {}},
      {"keypad 8 without NumLock", Press(SDL_SCANCODE_KP_8, SDLK_KP_8), {{0, 0x48}}},
      {"keypad 8 with NumLock", Press(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8"), {{'8', 0x48}}},
      {"Shift+keypad 8 with NumLock",
       Press(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT),
       {{0, 0x48}}},
      {"Pause alone", Press(SDL_SCANCODE_PAUSE, SDLK_PAUSE), {}},
      {"Shift on its own", Press(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Translated(c.events)), Show(c.expected)) << c.what;
}

TEST(KeyTranslator, CtrlAndALetterGiveItsControlCode) {
  for (int i = 0; i < 26; ++i) {
    // SDL numbers the letters consecutively both as scan codes and as key symbols, so one offset
    // serves for both: i = 2 is C, which must give character 3.
    const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + i);
    const std::vector<Keystroke> keys = Translated(Press(scancode, SDLK_a + i, KMOD_LCTRL));
    // Stops the test here if there is no keystroke, since the lines below index the first one.
    ASSERT_EQ(keys.size(), 1u) << char('A' + i);
    EXPECT_EQ(keys[0].character, i + 1) << char('A' + i);
    EXPECT_NE(keys[0].scan_code, 0) << char('A' + i);
  }
}

// The key symbol decides, not the position. The first key sits where Q is on a US keyboard but
// yields 1E, the code of A, rather than Q's 10.
TEST(KeyTranslator, CtrlAndAltGoWithTheLetterTheLayoutPutsOnTheKey) {
  // On a French keyboard the letter A is where a US keyboard has Q, and M where it has ";".
  EXPECT_EQ(Show(Translated(Press(SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL))), Show({{0x01, 0x1E}}));
  // The position alone would give nothing here, as Alt with the semicolon has no entry; the symbol
  // m makes it Alt+M.
  EXPECT_EQ(Show(Translated(Press(SDL_SCANCODE_SEMICOLON, SDLK_m, KMOD_LALT, "m"))),
            Show({{0, 0x32}}));
}

// Typed text arrives with scan code 0, unlike Enter or the keypad digits, and each character is
// converted by itself. One that code page 437 lacks is dropped without stopping the rest, so a,
// the euro sign and ç give 61:00 and 87:00. The same key can go either way: with Right Alt and the
// text @ it types @, with Left Alt it is the chord 00:81.
TEST(KeyTranslator, TypedTextGivesItsCodePage437Bytes) {
  const Case cases[] = {
      {"a", Press(SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a"), {{'a', 0}}},
      {"Shift+a", Press(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A"), {{'A', 0}}},
      {"blank", Press(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, " "), {{' ', 0}}},
      {";", Press(SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_NONE, ";"), {{';', 0}}},
      // The French digit row, unshifted and shifted.
      {"& key", Press(SDL_SCANCODE_1, SDLK_AMPERSAND, KMOD_NONE, "&"), {{0x26, 0}}},
      {"é key", Press(SDL_SCANCODE_2, 0xE9, KMOD_NONE, "\u00E9"), {{0x82, 0}}},
      {"è key", Press(SDL_SCANCODE_7, 0xE8, KMOD_NONE, "\u00E8"), {{0x8A, 0}}},
      {"ç key", Press(SDL_SCANCODE_9, 0xE7, KMOD_NONE, "\u00E7"), {{0x87, 0}}},
      {"à key", Press(SDL_SCANCODE_0, 0xE0, KMOD_NONE, "\u00E0"), {{0x85, 0}}},
      {"Shift+à key", Press(SDL_SCANCODE_0, 0xE0, KMOD_LSHIFT, "0"), {{'0', 0}}},
      {"AltGr+à key", Press(SDL_SCANCODE_0, SDLK_0, KMOD_RALT, "@"), {{'@', 0}}},
      {"left Alt+à key", Press(SDL_SCANCODE_0, SDLK_0, KMOD_LALT, "\u00E0"), {{0, 0x81}}},
      {"AltGr+E, the euro sign", Press(SDL_SCANCODE_E, SDLK_e, KMOD_RALT, "\u20AC"), {}},
      {"text without a key", {Text("\u00E9")}, {{0x82, 0}}},
      {"euro sign", {Text("\u20AC")}, {}},
      {"composed text", {Text("a\u20AC\u00E7")}, {{'a', 0}, {0x87, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Translated(c.events)), Show(c.expected)) << c.what;
}

TEST(KeyTranslator, ARepeatedKeyIsDeliveredEachTime) {
  // Three key-downs and one release must give three keystrokes: repeats count like the first
  // press, and the key-up adds nothing.
  const Events held = {Down(SDL_SCANCODE_RIGHT, SDLK_RIGHT),
                       Down(SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 1),
                       Down(SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 1),
                       KeyEvent(SDL_KEYUP, SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 0)};
  EXPECT_EQ(Show(Translated(held)), Show({{0, 0x4D}, {0, 0x4D}, {0, 0x4D}}));
  // Here the characters come from the texts. Two key-downs with a text each must give two letters,
  // not four.
  const Events typed = {Down(SDL_SCANCODE_N, SDLK_n), Text("n"), Down(SDL_SCANCODE_N, SDLK_n, 0, 1),
                        Text("n")};
  EXPECT_EQ(Show(Translated(typed)), Show({{'n', 0}, {'n', 0}}));
}

TEST(KeyTranslator, KeysArriveInTheOrderPressed) {
  Events events;
  // Mixes keys known by their scan code with one that comes from its text, so the order has to
  // hold across both kinds. The text l that follows Alt+L must not turn up before Enter.
  for (const Events& e :
       {Press(SDL_SCANCODE_RIGHT, SDLK_RIGHT), Press(SDL_SCANCODE_S, SDLK_s, 0, "s"),
        Press(SDL_SCANCODE_L, SDLK_l, KMOD_LALT, "l"), Press(SDL_SCANCODE_RETURN, SDLK_RETURN)})
    events.insert(events.end(), e.begin(), e.end());
  EXPECT_EQ(Show(Translated(events)), Show({{0, 0x4D}, {'s', 0}, {0, 0x26}, {0x0D, 0x1C}}));
}

TEST(KeyTranslator, ClosingTheWindowTypesQOnce) {
  // SDL may report a closed window as a close event, as a quit, or as both in a row; whichever
  // comes, a single Q is typed. It queues behind the s that is already waiting, and unlike typed
  // text it carries a scan code, 10.
  for (const Events& close : {Events{Window(SDL_WINDOWEVENT_CLOSE), Quit()}, Events{Quit()},
                              Events{Window(SDL_WINDOWEVENT_CLOSE)}}) {
    RecordingWindow window;
    KeyTranslator t(window);
    Feed(t, Press(SDL_SCANCODE_S, SDLK_s, 0, "s"));
    Feed(t, close);
    Feed(t, Events{Quit()});  // asked again while the first Q still waits
    EXPECT_EQ(Show(Drain(t)), Show({{'s', 0}, {'Q', 0x10}}));
    EXPECT_FALSE(t.TakeBreakRequest());
  }
}

TEST(KeyTranslator, CtrlPauseIsCtrlBreak) {
  for (const SDL_Scancode key : {SDL_SCANCODE_PAUSE, SDL_SCANCODE_SCROLLLOCK}) {
    // Built by hand because Translated expects that no break was requested. The request is kept
    // apart from the queue: reading it clears it but takes no keystroke, so the earlier a and then
    // 00:00 are still there to drain.
    RecordingWindow window;
    KeyTranslator t(window);
    Feed(t, Press(SDL_SCANCODE_A, SDLK_a, 0, "a"));
    Feed(t, Press(key, key == SDL_SCANCODE_PAUSE ? SDLK_PAUSE : SDLK_SCROLLLOCK, KMOD_LCTRL));
    EXPECT_TRUE(t.TakeBreakRequest());
    EXPECT_FALSE(t.TakeBreakRequest());  // asking cleared it
    EXPECT_EQ(Show(Drain(t)), Show({{'a', 0}, {0, 0}}));
  }
}

TEST(KeyTranslator, F11TogglesFullscreenAndTypesNothing) {
  RecordingWindow window;
  KeyTranslator t(window);
  Feed(t, Press(SDL_SCANCODE_F11, SDLK_F11));
  EXPECT_EQ(window.fullscreen_toggles, 1);
  // Only the key-down with repeat 0 may count, taking the total from 1 to 2. If the repeats
  // counted as well, it would reach 4 and the window would flip for as long as the key was held.
  Feed(t, Events{Down(SDL_SCANCODE_F11, SDLK_F11), Down(SDL_SCANCODE_F11, SDLK_F11, 0, 1),
                 Down(SDL_SCANCODE_F11, SDLK_F11, 0, 1)});
  EXPECT_EQ(window.fullscreen_toggles, 2);  // held down, it toggles once
  // Shift makes no difference to F11. No key-up came after the held presses above, so a new press
  // is known by its repeat of 0, not by a release seen before it.
  Feed(t, Press(SDL_SCANCODE_F11, SDLK_F11, KMOD_LSHIFT));
  EXPECT_EQ(window.fullscreen_toggles, 3);
  EXPECT_FALSE(t.HasKeystroke());
  EXPECT_EQ(window.redraws, 0);
}

TEST(KeyTranslator, AnUncoveredOrResizedWindowIsRedrawn) {
  RecordingWindow window;
  KeyTranslator t(window);
  Feed(t, Events{Window(SDL_WINDOWEVENT_EXPOSED)});
  EXPECT_EQ(window.redraws, 1);
  // The change of size asks for a redraw and the gain of focus does not, so two events raise the
  // count by one.
  Feed(t, Events{Window(SDL_WINDOWEVENT_SIZE_CHANGED), Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_EQ(window.redraws, 2);
  EXPECT_FALSE(t.HasKeystroke());
  EXPECT_EQ(window.fullscreen_toggles, 0);
  EXPECT_TRUE(window.displays.empty());
}

TEST(KeyTranslator, AWindowOnAnotherDisplayIsToldSo) {
  RecordingWindow window;
  KeyTranslator t(window);
  SDL_Event changed = Window(SDL_WINDOWEVENT_DISPLAY_CHANGED);
  // For this event SDL carries the index of the new display in data1, and that number must reach
  // DisplayChanged unaltered. The move that follows calls for nothing, not even a redraw.
  changed.window.data1 = 1;
  Feed(t, Events{changed, Window(SDL_WINDOWEVENT_MOVED)});
  EXPECT_EQ(window.displays, std::vector<int>{1});
  EXPECT_EQ(window.redraws, 0);
  EXPECT_FALSE(t.HasKeystroke());
}

// The modifiers are those left after the release, so letting go of the last Alt key carries none,
// while letting go of one of two still names the other.
SDL_Event Up(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  return KeyEvent(SDL_KEYUP, scancode, sym, mod, 0);
}

// The event as SDL stamped it: queued at `ms` on SDL's clock, for window `window`.
SDL_Event At(SDL_Event e, Uint32 ms, Uint32 window = 1) {
  e.common.timestamp = ms;
  // The window is written through the union member that fits the event's type. Whatever is not a
  // text is taken for a key, so only key and text events should be passed.
  if (e.type == SDL_TEXTINPUT) {
    e.text.windowID = window;
  } else {
    e.key.windowID = window;
  }
  return e;
}

Events Joined(std::initializer_list<Events> parts) {
  Events all;
  for (const Events& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A keypad key pressed and let go with Alt held; with NumLock it types its digit as well.
Events AltKeypad(SDL_Scancode key, Uint16 alt, bool numlock) {
  const auto sym = static_cast<SDL_Keycode>(SDL_SCANCODE_TO_KEYCODE(key));
  const Uint16 mod = static_cast<Uint16>(alt | (numlock ? KMOD_NUM : 0));
  // SDL numbers the keypad keys 1 to 9 in a row and puts 0 after them, hence its own case; 7 lies
  // six past 1 and gives 6 + 1 = 7. Only the ten digit keys may be passed.
  const int digit = key == SDL_SCANCODE_KP_0 ? 0 : key - SDL_SCANCODE_KP_1 + 1;
  const std::string text(1, static_cast<char>('0' + digit));
  // Handing over the pointer is fine although the string ends with this function: Text copies the
  // characters into the event before Press returns.
  return Press(key, sym, mod, numlock ? text.c_str() : nullptr);
}

// Left Alt held while the digits are typed on the keypad, then let go.
Events AltCode(const char* digits, bool numlock = false) {
  // "65" makes six events: Alt down, two for each digit, Alt up. NumLock adds a text after each
  // digit's key-down, making eight. An empty string leaves Alt pressed and released alone. Other
  // characters than digits would give wrong keys.
  Events events{Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT)};
  for (const char* d = digits; *d != 0; ++d) {
    const auto key =
        *d == '0' ? SDL_SCANCODE_KP_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (*d - '1'));
    const Events press = AltKeypad(key, KMOD_LALT, numlock);
    events.insert(events.end(), press.begin(), press.end());
  }
  events.push_back(Up(SDL_SCANCODE_LALT, SDLK_LALT));
  return events;
}

// The digits build a decimal number of which the remainder by 256 is typed: 1065 - 4 x 256 = 41,
// or 29 in hexadecimal, and 675 - 2 x 256 = 163, or A3. A remainder of 0 types nothing, so 256
// behaves like 0. The character comes with scan code 0, so 13 gives 0D:00 and not Enter's 0D:1C.
TEST(KeyTranslator, AltAndKeypadDigitsTypeTheCharacterOfThatCodeWhenAltIsLetGo) {
  // Other keys pressed during the number matter. Alt+L between 6 and 5 gives its own keystroke at
  // once and throws the 6 away, leaving 5. The keypad's period and Enter also discard the 6 but
  // type nothing themselves. Shift leaves the number alone, so 6 and 5 still make 65.
  const Case cases[] = {
      {"77, M", AltCode("77"), {{0x4D, 0}}},
      {"13, the Enter character", AltCode("13"), {{0x0D, 0}}},
      {"65 with NumLock, its digits not typed", AltCode("65", true), {{'A', 0}}},
      {"065, a leading zero", AltCode("065"), {{'A', 0}}},
      {"255", AltCode("255"), {{0xFF, 0}}},
      {"130, é", AltCode("130"), {{0x82, 0}}},
      {"257, modulo 256", AltCode("257"), {{0x01, 0}}},
      {"1065, four digits", AltCode("1065"), {{0x29, 0}}},
      {"0000320, seven digits", AltCode("0000320"), {{0x40, 0}}},
      {"0: nothing, as no number", AltCode("0"), {}},
      {"256: nothing", AltCode("256"), {}},
      {"Alt alone: nothing", AltCode(""), {}},
      {"keypad 5, which has no other use", AltCode("55"), {{'7', 0}}},
      {"Ctrl held too",
       Joined({{Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL)},
               {Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LCTRL | KMOD_LALT)},
               AltKeypad(SDL_SCANCODE_KP_6, KMOD_LCTRL | KMOD_LALT, false),
               AltKeypad(SDL_SCANCODE_KP_6, KMOD_LCTRL | KMOD_LALT, false),
               {Up(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LCTRL)}}),
       {{'B', 0}}},
      {"Right Alt, its digits typed with NumLock",
       Joined({{Down(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT)},
               AltKeypad(SDL_SCANCODE_KP_7, KMOD_RALT, true),
               AltKeypad(SDL_SCANCODE_KP_8, KMOD_RALT, true),
               {Up(SDL_SCANCODE_RALT, SDLK_RALT)}}),
       {{'N', 0}}},
      {"both Alts: when the last is let go",
       Joined({{Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT)},
               {Down(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_LALT | KMOD_RALT)},
               AltKeypad(SDL_SCANCODE_KP_6, KMOD_LALT | KMOD_RALT, false),
               AltKeypad(SDL_SCANCODE_KP_7, KMOD_LALT | KMOD_RALT, false),
               {Up(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_RALT)},
               AltKeypad(SDL_SCANCODE_KP_5, KMOD_RALT, false),
               {Up(SDL_SCANCODE_RALT, SDLK_RALT)}}),
       {{0xA3, 0}}},  // 675
      {"another key starts the number again",
       Joined({{Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT)},
               AltKeypad(SDL_SCANCODE_KP_6, KMOD_LALT, false),
               Press(SDL_SCANCODE_L, SDLK_l, KMOD_LALT, "l"),
               AltKeypad(SDL_SCANCODE_KP_5, KMOD_LALT, false),
               {Up(SDL_SCANCODE_LALT, SDLK_LALT)}}),
       {{0, 0x26}, {0x05, 0}}},
      {"Shift between the digits does not",
       Joined({{Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT)},
               AltKeypad(SDL_SCANCODE_KP_6, KMOD_LALT, false),
               Press(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LALT | KMOD_LSHIFT),
               AltKeypad(SDL_SCANCODE_KP_5, KMOD_LALT, false),
               {Up(SDL_SCANCODE_LALT, SDLK_LALT)}}),
       {{'A', 0}}},
      {"the keypad's other keys with Alt",
       Joined({{Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT)},
               AltKeypad(SDL_SCANCODE_KP_6, KMOD_LALT, false),
               Press(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_LALT),
               Press(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_LALT),
               {Up(SDL_SCANCODE_LALT, SDLK_LALT)}}),
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Translated(c.events)), Show(c.expected)) << c.what;
}

TEST(KeyTranslator, NothingOfAnAltCodeComesBeforeAltIsLetGo) {
  RecordingWindow window;
  KeyTranslator t(window);
  Events events = AltCode("77");
  const SDL_Event release = events.back();
  // Holding back the release leaves the translator in the middle of the number, which it has to
  // keep until the next call.
  events.pop_back();
  Feed(t, events);
  EXPECT_FALSE(t.HasKeystroke());
  Feed(t, {release});
  EXPECT_EQ(Show(Drain(t)), Show({{0x4D, 0}}));
  Feed(t, {release});  // a second release types nothing more
  EXPECT_FALSE(t.HasKeystroke());
}

// Keys typed in a row as SDL stamps them, a few milliseconds apart; the key-down and its own
// text carry the same time.
Events Typing() {
  const Events keys[] = {
      Press(SDL_SCANCODE_L, SDLK_l, KMOD_LALT, "l"),            // 00:26, its text left out
      Press(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8"),       // 38:48
      Press(SDL_SCANCODE_0, SDLK_0, KMOD_RALT, "@"),            // AltGr: @
      Press(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "q"),            // Right Alt as Alt: 00:10
      Press(SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a"),            // a
      Press(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, "^"),    // 00:4D, then an input method's ^
      Press(SDL_SCANCODE_RETURN, SDLK_RETURN),                  // 0D:1C
      Press(SDL_SCANCODE_F12, SDLK_F12, KMOD_RALT),             // nothing
      AltCode("77", true),                                      // M
      Press(SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NUM, "\u00BD"),  // 32:50, then a composed ½
  };
  Events events;
  Uint32 ms = 1000;
  for (const Events& key : keys) {
    for (const SDL_Event& e : key) {
      // A text keeps the time of the key-down before it, while each key event moves the clock on
      // by 3. The first key therefore goes down at 1003 with its text at 1003, and comes up at
      // 1006.
      if (e.type != SDL_TEXTINPUT) ms += 3;
      events.push_back(At(e, ms));
    }
  }
  return events;
}

// Eleven keystrokes from the ten entries of Typing: F12 gives none, while Right and keypad 2 give
// two each, as their texts are not their own and are typed after them.
const std::vector<Keystroke> kTyped = {{0, 0x26}, {'8', 0x48}, {'@', 0}, {0, 0x10},
                                       {'a', 0},  {0, 0x4D},   {'^', 0}, {0x0D, 0x1C},
                                       {'M', 0},  {'2', 0x50}, {0xAB, 0}};

TEST(KeyTranslator, KeysAndTheirTextsArePairedWhereverSdlsQueueIsCut) {
  const Events events = Typing();
  EXPECT_EQ(Show(Translated(events)), Show(kTyped));
  // Both ends are included, so one half is empty at the first and last cut; Feed then passes time
  // 0, far before the stamps, and that must change nothing. A cut between a key-down and its text
  // makes the translator remember the key across calls.
  for (std::size_t cut = 0; cut <= events.size(); ++cut) {
    RecordingWindow window;
    KeyTranslator t(window);
    Feed(t, Events(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(cut)));
    Feed(t, Events(events.begin() + static_cast<std::ptrdiff_t>(cut), events.end()));
    EXPECT_EQ(Show(Drain(t)), Show(kTyped)) << "cut before event " << cut;
  }
  RecordingWindow window;
  KeyTranslator t(window);
  for (const SDL_Event& e : events) Feed(t, {e});
  EXPECT_EQ(Show(Drain(t)), Show(kTyped)) << "one event at a time";
}

// A text is left out only if it fits the key, carries the same window and comes soon enough: L one
// millisecond after Alt+Shift+L is dropped, while l eleven milliseconds after Alt+L is typed.
// Being dropped does not depend on the key giving a keystroke: Alt+Shift+; gives none, and its
// colon is left out all the same.
TEST(KeyTranslator, ATextThatIsNotTheKeysOwnIsTypedAfterItsKeystroke) {
  const Case cases[] = {
      {"Right, é",
       {At(Down(SDL_SCANCODE_RIGHT, SDLK_RIGHT), 5), At(Text("\u00E9"), 5)},
       {{0, 0x4D}, {0x82, 0}}},
      {"Enter, two characters",
       {At(Down(SDL_SCANCODE_RETURN, SDLK_RETURN), 5), At(Text("^e"), 5)},
       {{0x0D, 0x1C}, {'^', 0}, {'e', 0}}},
      {"F1, ;", {At(Down(SDL_SCANCODE_F1, SDLK_F1), 5), At(Text(";"), 5)}, {{0, 0x3B}, {';', 0}}},
      {"Ctrl+C, é",
       {At(Down(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), 5), At(Text("\u00E9"), 5)},
       {{0x03, 0x2E}, {0x82, 0}}},
      {"Alt+L, another letter",
       {At(Down(SDL_SCANCODE_L, SDLK_l, KMOD_LALT), 5), At(Text("k"), 5)},
       {{0, 0x26}, {'k', 0}}},
      {"Alt+L, its letter but later",
       {At(Down(SDL_SCANCODE_L, SDLK_l, KMOD_LALT), 5), At(Text("l"), 16)},
       {{0, 0x26}, {'l', 0}}},
      {"Alt+L, its letter in another window",
       {At(Down(SDL_SCANCODE_L, SDLK_l, KMOD_LALT), 5, 1), At(Text("l"), 5, 2)},
       {{0, 0x26}, {'l', 0}}},
      {"keypad 8, another digit",
       {At(Down(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), 5), At(Text("\u00BD"), 5)},
       {{'8', 0x48}, {0xAB, 0}}},
      {"Alt+keypad 6 5, then ½",
       Joined({AltCode("65"), {At(Text("\u00BD"), 0)}}),
       {{'A', 0}, {0xAB, 0}}},
      // Its own texts, for comparison: left out.
      {"Alt+L, L",
       {At(Down(SDL_SCANCODE_L, SDLK_l, KMOD_LALT | KMOD_LSHIFT), 5), At(Text("L"), 6)},
       {{0, 0x26}}},
      {"Alt+;, :",
       {At(Down(SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_LALT | KMOD_LSHIFT), 5),
        At(Text(":"), 5)},
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Translated(c.events)), Show(c.expected)) << c.what;
}

// Right Alt types a character of its own (AltGr) or is an Alt key, as its text tells: a
// key-down without text yet is held back until the text comes or can no longer come.
TEST(KeyTranslator, ARightAltKeyWaitsForItsTextOnlyAsLongAsItCanCome) {
  RecordingWindow window;
  KeyTranslator t(window);
  // Translate is called directly so that the clock can move without events. With no text yet, the
  // key could be either AltGr or Alt, so it is held and no keystroke shows.
  t.Translate(Events{At(Down(SDL_SCANCODE_0, SDLK_0, KMOD_RALT), 100)}, 100);
  EXPECT_TRUE(t.HoldsKey());
  t.Translate({}, 110);
  EXPECT_FALSE(t.HasKeystroke());
  // Ten milliseconds after the key-down the text still counts as the key's own, so only @ is typed
  // and the chord 00:81 is not.
  t.Translate(Events{At(Text("@"), 110)}, 110);
  EXPECT_EQ(Show(Drain(t)), Show({{'@', 0}}));
  EXPECT_FALSE(t.HoldsKey());

  t.Translate(Events{At(Down(SDL_SCANCODE_0, SDLK_0, KMOD_RALT), 200)}, 200);
  // At 211 the key is 11 milliseconds old and is settled as an Alt chord without any event. The
  // text stamped 212 then belongs to no key and is typed by itself.
  t.Translate({}, 211);  // no text can come now that would be the key's
  EXPECT_FALSE(t.HoldsKey());
  t.Translate(Events{At(Text("@"), 212)}, 212);
  EXPECT_EQ(Show(Drain(t)), Show({{0, 0x81}, {'@', 0}}));

  // SDL's clock runs over after 49 days.
  t.Translate(Events{At(Down(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT), 0xFFFFFFFE)}, 0xFFFFFFFD);
  // In unsigned 32-bit arithmetic the time from FFFFFFFE to 3 is 5, so the key must still be held.
  // The call before gave a time one behind the key's stamp; a plain difference would wrap to
  // FFFFFFFF there and must not be taken for a long wait.
  t.Translate({}, 3);
  EXPECT_TRUE(t.HoldsKey());
  // Six milliseconds after the key-down, and the text is just the letter of the key, so Right Alt
  // made no character of its own: the key counts as Alt+Q and the q is left out. The @ on the 0
  // key above was the opposite case.
  t.Translate(Events{At(Text("q"), 4)}, 4);
  EXPECT_EQ(Show(Drain(t)), Show({{0, 0x10}}));
}

// The real keyboard on SDL's own queue: a key held back for its text is settled by the time
// that passes, with no other event to tell.
TEST(SdlKeyboard, AKeyWaitingForItsTextIsSettledWhenNoneComes) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  // Starting the subsystem, or an earlier test, may have left events in the queue; they are
  // removed so that only the key pushed below can type anything.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  RecordingWindow window;
  SdlKeyboard keyboard(window);
  SDL_Event down = Down(SDL_SCANCODE_0, SDLK_0, KMOD_RALT);
  ASSERT_EQ(SDL_PushEvent(&down), 1);
  bool waiting = false;
  // The loop has no delay of its own, so the waiting time has to pass within the calls to
  // KeystrokeWaiting. The limit of 200 makes a key that is never settled fail the test rather than
  // hang it.
  for (int i = 0; i < 200 && !waiting; ++i) waiting = keyboard.KeystrokeWaiting();
  ASSERT_TRUE(waiting);
  EXPECT_EQ(keyboard.TakeKeystroke(), (Keystroke{0, 0x81}));  // Right Alt as Alt
  EXPECT_FALSE(keyboard.KeystrokeWaiting());
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
}  // namespace tavro
