/*
 * Pins the exact text of two one-line hints about the name typed on tavro's command line, one for
 * a name that already carries a level suffix and one for a name that looks like an option. Each
 * test runs a table of arguments through one function and compares whole strings, the final
 * newline included. An empty expected line means that no hint is due.
 */
#include "posix/posix_name_hint.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

// The suffix counts only as a whole ending after a dot, in either case: LEVEL1.RAWX, RAW and
// LEVEL1_RAW give no line. The name to type is the argument without its last four characters, put
// in single quotes when a shell would otherwise split or alter it. For it's.LEV that is 'it'\''s':
// close the quote, add an escaped one, open again. For .RAW nothing is left, so the quotes stand
// empty.
TEST(NameHint, AFileNameGivenForABaseName) {
  struct Case {
    std::string argument;
    std::string line;
  };
  const Case cases[] = {
      {"LEVEL1.RAW",
       "tavro: this edits LEVEL1.RAW.RAW and LEVEL1.RAW.LEV; to edit LEVEL1.RAW and "
       "LEVEL1.LEV, type: tavro LEVEL1\n"},
      // Any case; the suffixes the editor adds are still upper case.
      {"level1.lev",
       "tavro: this edits level1.lev.RAW and level1.lev.LEV; to edit level1.RAW and "
       "level1.LEV, type: tavro level1\n"},
      {"maps/L2.Raw",
       "tavro: this edits maps/L2.Raw.RAW and maps/L2.Raw.LEV; to edit maps/L2.RAW and "
       "maps/L2.LEV, type: tavro maps/L2\n"},
      // What to type, typed back into a shell, is the same name.
      {"my level.RAW",
       "tavro: this edits my level.RAW.RAW and my level.RAW.LEV; to edit my level.RAW and "
       "my level.LEV, type: tavro 'my level'\n"},
      {"it's.LEV",
       "tavro: this edits it's.LEV.RAW and it's.LEV.LEV; to edit it's.RAW and it's.LEV, "
       "type: tavro 'it'\\''s'\n"},
      {".RAW", "tavro: this edits .RAW.RAW and .RAW.LEV; to edit .RAW and .LEV, type: tavro ''\n"},
      {"LEVEL1", ""},
      {"LEVEL1.RAWX", ""},
      {"LEVEL1.TXT", ""},
      {"RAW", ""},
      {"LEVEL1_RAW", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NameHintLine(c.argument), c.line) << c.argument;
}

// A hint needs a leading dash with at least one character after it, whatever that character is.
// The empty argument is a case too, so the function must not count on a first character.
TEST(NameHint, ANameThatLooksLikeAnOptionIsStillTheName) {
  struct Case {
    std::string argument;
    std::string line;
  };
  const Case cases[] = {
      {"--help",
       "tavro: --help is taken as the name of a level (--help.RAW, --help.LEV); tavro has no "
       "options: see man tavro\n"},
      {"-h",
       "tavro: -h is taken as the name of a level (-h.RAW, -h.LEV); tavro has no options: "
       "see man tavro\n"},
      {"-V",
       "tavro: -V is taken as the name of a level (-V.RAW, -V.LEV); tavro has no options: "
       "see man tavro\n"},
      {"--version",
       "tavro: --version is taken as the name of a level (--version.RAW, --version.LEV); tavro "
       "has no options: see man tavro\n"},
      // "-" is no option anywhere, and a dash inside a name is an ordinary character.
      {"-", ""},
      {"LEVEL-1", ""},
      {"LEVEL1", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(OptionHintLine(c.argument), c.line) << c.argument;
}

}  // namespace
}  // namespace tavro
