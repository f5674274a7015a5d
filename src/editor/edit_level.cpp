#include "editor/edit_level.h"

#include <array>
#include <string>

#include "editor/recovery.h"
#include "files/binary_level.h"
#include "files/export_level.h"
#include "level/level.h"
#include "platform/checked.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "render/compose.h"

namespace tavro {

namespace {

// What the unshifted digit row 1, 2, ..., 9, 0 of a French keyboard types in code page 437;
// they select the codes 10 to 19 in this order.
constexpr auto kSelectTenToNineteen = std::to_array<std::uint8_t>(
    {'&', 0x82 /* é */, '"', '\'', '(', '-', 0x8A /* è */, '_', 0x87 /* ç */, 0x85 /* à */});
static_assert(kSelectTenToNineteen.size() == 10);

// Game pixels of the cursor's cell on one axis: (cell - 1) * 12, checked.
std::uint8_t CursorInGamePixels(std::uint16_t cell) {
  return ToByte(Mul16(Sub16(cell, 1), kGamePixelsPerCell));
}

void Place(std::uint8_t& x, std::uint8_t& y) {
  x = CursorInGamePixels(Edit_X);
  y = CursorInGamePixels(Edit_Y);
}

// Unlike DOS: [title] the window's title tells what the picture cannot: where the cursor
// is, which tile, and with a * before the name, that the level has changes not yet saved.
void ShowCaption() {
  const std::string name = StrFile2.substr(0, StrFile2.size() - 4);  // less ".RAW"
  SetWindowCaption("Tavro - " + std::string(LevelUnsaved() ? "*" : "") + name + " - " +
                   std::to_string(Edit_X) + "," + std::to_string(Edit_Y) + " - tile " +
                   std::to_string(Current));
}

}  // namespace

void RunCommand(std::uint8_t c) {
  switch (c) {
    case 'M':  // right arrow
      if (Edit_X < kColumns) Edit_X = Edit_X + 1;
      return;
    case 'K':  // left arrow
      if (Edit_X > 1) Edit_X = Edit_X - 1;
      return;
    case 'H':  // up arrow
      if (Edit_Y > 1) Edit_Y = Edit_Y - 1;
      return;
    case 'P':  // down arrow
      if (Edit_Y < kRows) Edit_Y = Edit_Y + 1;
      return;
    case ';':  // F1
      Place(MokX, MokY);
      return;
    case '<':  // F2
      Place(GaX, GaY);
      return;
    case '=':  // F3
      Place(GbX, GbY);
      return;
    case '>':  // F4
      Place(GcX, GcY);
      return;
    case '?':  // F5
      Place(GdX, GdY);
      return;
    case 'S':
      SaveLevel();
      ExportLevel();
      NoteLevelSaved();
      return;
    case 'L':
      NoteLoadStarts();
      LoadLevel();
      NoteLevelSaved();
      return;
    default: break;
  }
  if (c >= '0' && c <= '9') {
    Current = static_cast<std::uint8_t>(c - '0');
    return;
  }
  for (std::size_t i = 0; i < kSelectTenToNineteen.size(); ++i) {
    if (c == kSelectTenToNineteen[i]) {
      Current = static_cast<std::uint8_t>(10 + i);
      return;
    }
  }
  switch (c) {
    case 'Q': Quit = true; return;
    case 'N':
      if (Current != kLastCode) Current = ToByte(AddSigned16(Current, 1));
      return;
    case 'E':
      if (Current != 0) Current = ToByte(AddSigned16(Current, -1));
      return;
    case 0x0D:  // Enter
      Level(Edit_X, Edit_Y) = Current;
      return;
    default: return;
  }
}

void EditLevel() {
  do {
    if (KeyPressed()) {
      RunCommand(UpCase(ReadKey()));
      ComposeFrame();
      NoteShownLevel();
      ShowCaption();
    } else {
      // Unlike DOS: [recovery] an unsaved level is kept in a recovery copy, once no key
      // waits, so that the copy never delays a frame.
      KeepRecoveryCopy();
    }
  } while (!Quit);
}

}  // namespace tavro
