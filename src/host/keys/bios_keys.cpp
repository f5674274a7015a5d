/*
 * A constant table gives, for a physical key and one modifier, the word that a BIOS keyboard read
 * would return. A caller finds the key's row by its SDL scancode and then asks the row for the
 * word under the modifier, or walks the whole table through the span. Rows are filled by position,
 * so the column order must stay that of BiosKey's fields. The characters are those of a US
 * keyboard, Shift+2 giving 0x40, '@'; scancodes name positions and not printed letters, so no
 * layout of the user's plays a part here.
 */
#include "host/keys/bios_keys.h"

#include <algorithm>
#include <array>

namespace tavro {

namespace {

// One row per key, in the order of the published table; each word is AH then AL as the read
// returned them. The grey cursor block gives 00h as its character, like the keypad, because
// the standard read turns the enhanced keyboard's E0h into 00h; what only the enhanced read
// returns (Ctrl+Up, Alt+arrows, F11, F12, ...) is nothing here.
// clang-format off
constexpr std::array kKeys = std::to_array<BiosKey>({
//   key                       name         none      Shift     Ctrl      Alt
    // The grey cursor block.
    {SDL_SCANCODE_UP,          "Up",        0x4800,   0x4800,   kNothing, kNothing},
    {SDL_SCANCODE_DOWN,        "Down",      0x5000,   0x5000,   kNothing, kNothing},
    {SDL_SCANCODE_LEFT,        "Left",      0x4B00,   0x4B00,   0x7300,   kNothing},
    {SDL_SCANCODE_RIGHT,       "Right",     0x4D00,   0x4D00,   0x7400,   kNothing},
    {SDL_SCANCODE_HOME,        "Home",      0x4700,   0x4700,   0x7700,   kNothing},
    {SDL_SCANCODE_END,         "End",       0x4F00,   0x4F00,   0x7500,   kNothing},
    {SDL_SCANCODE_PAGEUP,      "PgUp",      0x4900,   0x4900,   0x8400,   kNothing},
    {SDL_SCANCODE_PAGEDOWN,    "PgDn",      0x5100,   0x5100,   0x7600,   kNothing},
    {SDL_SCANCODE_INSERT,      "Insert",    0x5200,   0x5200,   kNothing, kNothing},
    {SDL_SCANCODE_DELETE,      "Delete",    0x5300,   0x5300,   kNothing, kNothing},

    // Function keys.
    {SDL_SCANCODE_F1,          "F1",        0x3B00,   0x5400,   0x5E00,   0x6800},
    {SDL_SCANCODE_F2,          "F2",        0x3C00,   0x5500,   0x5F00,   0x6900},
    {SDL_SCANCODE_F3,          "F3",        0x3D00,   0x5600,   0x6000,   0x6A00},
    {SDL_SCANCODE_F4,          "F4",        0x3E00,   0x5700,   0x6100,   0x6B00},
    {SDL_SCANCODE_F5,          "F5",        0x3F00,   0x5800,   0x6200,   0x6C00},
    {SDL_SCANCODE_F6,          "F6",        0x4000,   0x5900,   0x6300,   0x6D00},
    {SDL_SCANCODE_F7,          "F7",        0x4100,   0x5A00,   0x6400,   0x6E00},
    {SDL_SCANCODE_F8,          "F8",        0x4200,   0x5B00,   0x6500,   0x6F00},
    {SDL_SCANCODE_F9,          "F9",        0x4300,   0x5C00,   0x6600,   0x7000},
    {SDL_SCANCODE_F10,         "F10",       0x4400,   0x5D00,   0x6700,   0x7100},
    {SDL_SCANCODE_F11,         "F11",       kNothing, kNothing, kNothing, kNothing},
    {SDL_SCANCODE_F12,         "F12",       kNothing, kNothing, kNothing, kNothing},

    // Keys of the main block with a control character, and the space bar.
    {SDL_SCANCODE_RETURN,      "Enter",     0x1C0D,   0x1C0D,   0x1C0A,   kNothing},
    {SDL_SCANCODE_ESCAPE,      "Esc",       0x011B,   0x011B,   0x011B,   kNothing},
    {SDL_SCANCODE_TAB,         "Tab",       0x0F09,   0x0F00,   kNothing, kNothing},
    {SDL_SCANCODE_BACKSPACE,   "Backspace", 0x0E08,   0x0E08,   0x0E7F,   kNothing},
    {SDL_SCANCODE_SPACE,       "Space",     0x3920,   0x3920,   0x3920,   0x3920},

    // Letters.
    {SDL_SCANCODE_A,           "A",         0x1E61,   0x1E41,   0x1E01,   0x1E00},
    {SDL_SCANCODE_B,           "B",         0x3062,   0x3042,   0x3002,   0x3000},
    {SDL_SCANCODE_C,           "C",         0x2E63,   0x2E43,   0x2E03,   0x2E00},
    {SDL_SCANCODE_D,           "D",         0x2064,   0x2044,   0x2004,   0x2000},
    {SDL_SCANCODE_E,           "E",         0x1265,   0x1245,   0x1205,   0x1200},
    {SDL_SCANCODE_F,           "F",         0x2166,   0x2146,   0x2106,   0x2100},
    {SDL_SCANCODE_G,           "G",         0x2267,   0x2247,   0x2207,   0x2200},
    {SDL_SCANCODE_H,           "H",         0x2368,   0x2348,   0x2308,   0x2300},
    {SDL_SCANCODE_I,           "I",         0x1769,   0x1749,   0x1709,   0x1700},
    {SDL_SCANCODE_J,           "J",         0x246A,   0x244A,   0x240A,   0x2400},
    {SDL_SCANCODE_K,           "K",         0x256B,   0x254B,   0x250B,   0x2500},
    {SDL_SCANCODE_L,           "L",         0x266C,   0x264C,   0x260C,   0x2600},
    {SDL_SCANCODE_M,           "M",         0x326D,   0x324D,   0x320D,   0x3200},
    {SDL_SCANCODE_N,           "N",         0x316E,   0x314E,   0x310E,   0x3100},
    {SDL_SCANCODE_O,           "O",         0x186F,   0x184F,   0x180F,   0x1800},
    {SDL_SCANCODE_P,           "P",         0x1970,   0x1950,   0x1910,   0x1900},
    {SDL_SCANCODE_Q,           "Q",         0x1071,   0x1051,   0x1011,   0x1000},
    {SDL_SCANCODE_R,           "R",         0x1372,   0x1352,   0x1312,   0x1300},
    {SDL_SCANCODE_S,           "S",         0x1F73,   0x1F53,   0x1F13,   0x1F00},
    {SDL_SCANCODE_T,           "T",         0x1474,   0x1454,   0x1414,   0x1400},
    {SDL_SCANCODE_U,           "U",         0x1675,   0x1655,   0x1615,   0x1600},
    {SDL_SCANCODE_V,           "V",         0x2F76,   0x2F56,   0x2F16,   0x2F00},
    {SDL_SCANCODE_W,           "W",         0x1177,   0x1157,   0x1117,   0x1100},
    {SDL_SCANCODE_X,           "X",         0x2D78,   0x2D58,   0x2D18,   0x2D00},
    {SDL_SCANCODE_Y,           "Y",         0x1579,   0x1559,   0x1519,   0x1500},
    {SDL_SCANCODE_Z,           "Z",         0x2C7A,   0x2C5A,   0x2C1A,   0x2C00},

    // The digit row.
    {SDL_SCANCODE_0,           "0",         0x0B30,   0x0B29,   kNothing, 0x8100},
    {SDL_SCANCODE_1,           "1",         0x0231,   0x0221,   kNothing, 0x7800},
    {SDL_SCANCODE_2,           "2",         0x0332,   0x0340,   0x0300,   0x7900},
    {SDL_SCANCODE_3,           "3",         0x0433,   0x0423,   kNothing, 0x7A00},
    {SDL_SCANCODE_4,           "4",         0x0534,   0x0524,   kNothing, 0x7B00},
    {SDL_SCANCODE_5,           "5",         0x0635,   0x0625,   kNothing, 0x7C00},
    {SDL_SCANCODE_6,           "6",         0x0736,   0x075E,   0x071E,   0x7D00},
    {SDL_SCANCODE_7,           "7",         0x0837,   0x0826,   kNothing, 0x7E00},
    {SDL_SCANCODE_8,           "8",         0x0938,   0x092A,   kNothing, 0x7F00},
    {SDL_SCANCODE_9,           "9",         0x0A39,   0x0A28,   kNothing, 0x8000},

    // The numeric keypad with NumLock off.
    {SDL_SCANCODE_KP_8,        "KP8_Up",    0x4800,   0x4838,   kNothing, kNothing},
    {SDL_SCANCODE_KP_2,        "KP2_Down",  0x5000,   0x5032,   kNothing, kNothing},
    {SDL_SCANCODE_KP_4,        "KP4_Left",  0x4B00,   0x4B34,   0x7300,   kNothing},
    {SDL_SCANCODE_KP_6,        "KP6_Right", 0x4D00,   0x4D36,   0x7400,   kNothing},
    {SDL_SCANCODE_KP_7,        "KP7_Home",  0x4700,   0x4737,   0x7700,   kNothing},
    {SDL_SCANCODE_KP_1,        "KP1_End",   0x4F00,   0x4F31,   0x7500,   kNothing},
    {SDL_SCANCODE_KP_9,        "KP9_PgUp",  0x4900,   0x4939,   0x8400,   kNothing},
    {SDL_SCANCODE_KP_3,        "KP3_PgDn",  0x5100,   0x5133,   0x7600,   kNothing},
    {SDL_SCANCODE_KP_0,        "KP0_Ins",   0x5200,   0x5230,   kNothing, kNothing},
    {SDL_SCANCODE_KP_PERIOD,   "KPdot_Del", 0x5300,   0x532E,   kNothing, kNothing},
    {SDL_SCANCODE_KP_ENTER,    "KP_Enter",  0x1C0D,   0x1C0D,   0x1C0A,   kNothing},
});
// clang-format on

}  // namespace

// The word is looked up and not computed, because the modifiers follow no single rule: A keeps its
// high byte 0x1E in all four columns, while F1 goes from 0x3B00 to 0x5400 with Shift, and 1 from
// 0x0231 to 0x7800 with Alt. A low byte of 0 does not mean that the key gives nothing: the right
// arrow is 0x4D00, whose high byte is the 'M' that RunCommand takes for it. Only kNothing says
// that.
BiosWord BiosKey::With(Modifier m) const {
  // One modifier is taken at a time, and the table has no column for two held together; which of
  // them counts has to be settled before the call.
  switch (m) {
    case Modifier::kNone: return none;
    case Modifier::kShift: return shift;
    case Modifier::kCtrl: return ctrl;
    case Modifier::kAlt: return alt;
  }
  // The switch has no default, so that a compiler can warn when a modifier is added without a
  // case. A value outside the four cases ends here and counts as a combination that gives no word.
  return kNothing;
}

// The span looks into the constant table itself and copies nothing, so it stays valid for the
// whole run. Rows come in the table's order, which is grouped by kind of key and not sorted by
// scancode.
std::span<const BiosKey> BiosKeys() { return kKeys; }

// Two different answers mean that no word comes: a null pointer for a key without a row, such as
// the comma, and a row full of kNothing for F11 and F12. The null must be tested before With is
// called. As an example, SDL_SCANCODE_A finds the row "A", whose With(Modifier::kCtrl) gives
// 0x1E01: scan code 0x1E, character 0x01.
const BiosKey* FindBiosKey(SDL_Scancode scancode) {
  // The search goes by scancode because a word does not name one key: the grey Up and keypad 8
  // both give 0x4800 and differ only with Shift, 0x4800 against 0x4838. The rows are in no
  // scancode order, so a binary search would miss keys. Were a scancode listed twice, the first
  // row would win.
  const auto* row = std::find_if(kKeys.begin(), kKeys.end(),
                                 [scancode](const BiosKey& k) { return k.scancode == scancode; });
  // The end position is no row and must not be dereferenced, so it becomes null. Otherwise the
  // pointer leads into the constant table: it stays valid for the whole run, and the caller has
  // nothing to free.
  return row == kKeys.end() ? nullptr : &*row;
}

}  // namespace tavro
