// tavro-level against inputs made to break it: every one ends with status 0 or 2 and the
// message it states, and a refused one leaves no file behind. The maps start from the ones the
// tool writes for a maze, with one thing changed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>
#include <zstd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/tool_levels.h"
#include "tool/maps/layer_data.h"

namespace tavro {
namespace {

using level_tool::LayerEncoding;
using testing::Maze;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::ReadBytes;
using testing::RunLevelTool;
using testing::RunProcess;
using testing::TempDir;
using testing::WriteBytes;

// The maps the tool writes for the maze, made once.
struct Maps {
  // The layer is CSV text here, because to-tmx runs without --encoding. WithCsv and the rows that
  // edit the first cells search for that form and depend on it.
  std::string tmx;
  std::string json;
};
// The static local is filled by the first call, so the tool runs within a test and not during
// static initialisation, and a failed run is reported by whichever test asks first. Callers get a
// reference to the shared maps and must copy before editing.
const Maps& MazeMaps() {
  static const Maps maps = [] {
    TempDir dir;
    WriteBytes(dir / "L.RAW", Maze());
    EXPECT_EQ(RunLevelTool({"to-tmx", "L.RAW", "-o", "m.tmx"}, dir.path()).status, 0);
    EXPECT_EQ(RunLevelTool({"to-json", "L.RAW", "-o", "m.json"}, dir.path()).status, 0);
    // Both files are read into strings before `dir` goes out of scope, so the maps don't depend on
    // the directory afterwards.
    return Maps{*ReadBytes(dir / "m.tmx"), *ReadBytes(dir / "m.json")};
  }();
  return maps;
}

// The text with its first `from` replaced; a `from` it lacks fails the test.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The first match is what decides which element a row changes. In both maps the first width of
  // 20 is the map's own, which is why the messages name the map and not the tile layer.
  const std::size_t at = text.find(from);
  // EXPECT and not ASSERT, because the fatal form can't be used in a function that returns a
  // value. On a miss the text comes back unchanged and the test goes on, already marked as failed.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}
// Starts from a fresh copy each time, so edits don't add up between rows. A row that needs two
// changes wraps this call in Replaced.
std::string Tmx(const std::string& from, const std::string& to) {
  return Replaced(MazeMaps().tmx, from, to);
}
std::string Json(const std::string& from, const std::string& to) {
  return Replaced(MazeMaps().json, from, to);
}
// The TMX map with this text as its tile layer's data.
std::string WithCsv(const std::string& csv) {
  // Works on a copy. Both tags stay in place and just the text between them is exchanged, so `csv`
  // may hold any number of cells, or blanks alone for a layer of 0 tiles.
  std::string text = MazeMaps().tmx;
  const std::string open = "<data encoding=\"csv\">";
  // Points just past the opening tag. The count in the next statement is worked out before
  // replace() alters the text, so both positions refer to the same string.
  const std::size_t from = text.find(open) + open.size();
  return text.replace(from, text.find("</data>") - from, csv);
}
// The maps with their tile set in the file `source`.
std::string TmxWithTilesetFile(const std::string& source) {
  // `source` goes in unescaped, so it must hold no quote or markup. One row passes "sets/../t.tsx"
  // while creating no "sets" directory. POSIX would fail to open that name as it stands, so the
  // row passes only if the tool simplifies the path first.
  std::string text = MazeMaps().tmx;
  // The match starts at the space that indents the element, and the replacement begins with a
  // space too, so the indentation is kept.
  const std::size_t from = text.find(" <tileset");
  const std::string end = "</tileset>";
  // The cut runs through the end of the closing tag. firstgid stays 1, so the tile numbers in the
  // layer keep their meaning. With a set of 23 tiles the numbers 1 to 23 are covered, yet mok
  // still has gid 24, and such a map is expected to be accepted.
  return text.replace(from, text.find(end) + end.size() - from,
                      " <tileset firstgid=\"1\" source=\"" + source + "\"/>");
}
std::string JsonWithTilesetFile(const std::string& source) {
  std::string text = MazeMaps().json;
  // Finds the key first and then the bracket after it, because the layer list and its data have
  // brackets of their own. `from` is the first character inside the list.
  const std::size_t from = text.find("[", text.find("\"tilesets\"")) + 1;
  // The list's own closing bracket: the tile set holds lists of its own.
  std::size_t to = from;
  // `to` moves on once more after the bracket that brings depth to 0, so it ends one past it, and
  // `to - 1 - from` keeps that bracket. For [{"a":[]}] with `from` at 1, `to` ends at 10 and 8
  // characters are replaced. Brackets within strings are counted as well, so the list must hold no
  // unbalanced ones there.
  for (int depth = 1; depth > 0; ++to) depth += text[to] == '[' ? 1 : text[to] == ']' ? -1 : 0;
  return text.replace(from, to - 1 - from, "{\"firstgid\": 1, \"source\": \"" + source + "\"}");
}
std::string Repeated(const std::string& s, std::size_t n) {
  std::string out;
  // The full size is known beforehand, and callers ask for up to about two million repeats, so one
  // allocation replaces many regrowths.
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}
// Nested(2) is "[[]]". Placed as a member of the map it lies one level deeper, because the map's
// own object counts: Nested(63) makes 64 levels and is accepted, Nested(64) makes 65 and is
// refused.
std::string Nested(std::size_t depth) { return Repeated("[", depth) + Repeated("]", depth); }

// The first three cells of the layer. Replacements that keep "2,2," change just the cell the tool
// calls 1,1, and the count stays at 440.
const std::string kTmxFirstRow = "5,2,2,";
// The same cell in JSON, where the list's first number stands on a line of its own. The trailing
// comma keeps the 5 from matching the start of a longer number.
const std::string kJsonFirstCell = "\"data\": [\n    5,";
// Ends inside the x attribute, just before its digits. Replacements therefore end in an open
// attribute as well: with x="nan" was=" the old digits become the value of `was`, and the element
// stays well-formed XML with one x.
const std::string kTmxMok = "name=\"mok\" gid=\"24\" x=\"";
const std::string kJsonMokName = "\"name\": \"mok\"";

// Little-endian UTF-16 with its byte order mark: "<" becomes 3C 00. Adding a zero byte is right
// for ASCII alone, so the text passed in must hold nothing else.
std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  // The initializer list appends both bytes, the zero included. A string literal appended here
  // would end at its first zero.
  for (char c : ascii) out += {c, '\0'};
  return out;
}

// What RunCase puts under the input's name before the tool starts.
enum class Kind { kFile, kFifo, kDirectory };

// One run of the tool and its expected end. The members after `err` have defaults, so a plain row
// stops there. Members are filled by position, so a new one belongs at the end, with a default.
struct Case {
  std::string what;
  // With one entry, RunCase appends the input's name. With more, the list is used as it stands and
  // must name the input itself.
  std::vector<std::string> args;  // the command; the input is named "in" + extension
  // Empty when nothing is to be created, as in the row that reads a device.
  std::string input;              // its name
  // For a FIFO these are the bytes sent through it. For a directory they are not used.
  std::string bytes;              // a file's
  // The whole of standard error apart from the prefix and the final line break. An empty value
  // also makes RunCase compare in.RAW with the maze, so it suits conversions from a map back to a
  // level.
  std::string err;                // after "tavro-level: "; "" when it is accepted
  Kind kind = Kind::kFile;
  // Names may contain directories, which RunCase creates. These files exist before the first
  // listing, so they don't count as something the tool left behind.
  std::vector<std::pair<std::string, std::string>> beside = {};  // more files: name, bytes
  // When not 0, the tool runs with at most this much memory (ulimit -v, in MB).
  int memory_megabytes = 0;
};

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with this macro, while Clang answers through __has_feature. The
// tests with memory limits depend on the result.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// A function and not a static table, because the rows are built from MazeMaps, which has to run
// the tool first. Each row differs from a good input in one respect, so the expected message shows
// which check caught it.
std::vector<Case> Cases() {
  const std::string from_tmx = "from-tmx", from_json = "from-json";
  // The nested lists take the place of the "infinite" member, and the object still ends its line
  // with a comma, so the text remains valid JSON and depth is what gets it refused.
  const std::string deep_json = Json("\"infinite\": false,", "\"deep\": " + Nested(100000) + ",");
  std::string cells_439 = MazeMaps().tmx, cells_441 = MazeMaps().tmx;
  // Three cells become two, so the layer drops from 20 x 22 = 440 to 439. The next line turns
  // three into four and gives 441, which tests the count from both sides.
  cells_439 = Replaced(cells_439, kTmxFirstRow, "2,2,");
  cells_441 = Replaced(cells_441, kTmxFirstRow, "5,5,2,2,");
  // 4u << 20 is 4194304, the size limit in bytes. Blanks after a JSON document are legal, so
  // length alone decides: the map plus all of these is refused, and the map padded to exactly
  // 4194304 bytes is accepted.
  const std::string many_spaces(4u << 20, ' ');
  // Several numbers would look right if cut to 32 bits: 4294967316 is 2^32 + 20 and would become a
  // width of 20, and 4294967301 is 2^32 + 5 and would become tile 5. The flipped and rotated tiles
  // are 5 with a high bit set, 2^31 + 5 and 2^29 + 5. The NUL row gives its string an explicit
  // length of 8, because a plain literal would end at the zero byte.
  return {
      // Numbers
      {"a number beyond double",
       {from_json},
       "in.json",
       Json("\"compressionlevel\": -1", "\"compressionlevel\": 1e400"),
       "in.json: not JSON: number overflow parsing \"1e400\""},
      {"5,000 digits",
       {from_json},
       "in.json",
       Json("\"compressionlevel\": -1", "\"compressionlevel\": " + std::string(5000, '7')),
       "in.json: not JSON: number overflow parsing \"" + std::string(40, '7') + "...\""},
      {"width past 32 bits",
       {from_json},
       "in.json",
       Json("\"width\": 20", "\"width\": 4294967316"),
       "in.json: the map's \"width\" is 4294967316, out of range (-2147483648 to 2147483647)"},
      {"width 2^31, past int but within 32 bits",
       {from_json},
       "in.json",
       Json("\"width\": 20", "\"width\": 2147483648"),
       "in.json: the map's \"width\" is 2147483648, out of range (-2147483648 to 2147483647)"},
      {"width 2^64 - 1",
       {from_json},
       "in.json",
       Json("\"width\": 20", "\"width\": 18446744073709551615"),
       "in.json: the map's \"width\" is 18446744073709551615, out of range (-2147483648 to "
       "2147483647)"},
      {"width below int",
       {from_json},
       "in.json",
       Json("\"width\": 20", "\"width\": -2147483649"),
       "in.json: the map's \"width\" is -2147483649, out of range (-2147483648 to 2147483647)"},
      {"TMX width past 32 bits",
       {from_tmx},
       "in.tmx",
       Tmx("width=\"20\"", "width=\"4294967316\""),
       "in.tmx: the <map> element's width is \"4294967316\", out of range (-2147483648 to "
       "2147483647)"},
      // Whole numbers are written as such in both formats.
      {"width 20.0",
       {from_json},
       "in.json",
       Json("\"width\": 20", "\"width\": 20.0"),
       "in.json: the map's \"width\" is 20.0, not a whole number"},
      {"width 2e1",
       {from_json},
       "in.json",
       Json("\"width\": 20", "\"width\": 2e1"),
       "in.json: the map's \"width\" is 2e1, not a whole number"},
      {"TMX width 20.0",
       {from_tmx},
       "in.tmx",
       Tmx("width=\"20\"", "width=\"20.0\""),
       "in.tmx: the <map> element's width is \"20.0\", not a whole number"},
      {"TMX width 2e1",
       {from_tmx},
       "in.tmx",
       Tmx("width=\"20\"", "width=\"2e1\""),
       "in.tmx: the <map> element's width is \"2e1\", not a whole number"},
      {"tile number past 32 bits",
       {from_json},
       "in.json",
       Json(kJsonFirstCell, "\"data\": [\n    4294967301,"),
       "in.json: the tile layer \"level\" holds 4294967301, not a tile number"},
      {"TMX tile number past 32 bits",
       {from_tmx},
       "in.tmx",
       Tmx(kTmxFirstRow, "4294967301,2,2,"),
       "in.tmx: the tile layer \"level\"'s CSV data holds \"4294967301\", not a tile number"},
      {"TMX coordinate nan",
       {from_tmx},
       "in.tmx",
       Tmx(kTmxMok, "name=\"mok\" gid=\"24\" x=\"nan\" was=\""),
       "in.tmx: the object \"mok\"'s x is \"nan\", not a finite number"},
      {"TMX coordinate inf",
       {from_tmx},
       "in.tmx",
       Tmx(kTmxMok, "name=\"mok\" gid=\"24\" x=\"inf\" was=\""),
       "in.tmx: the object \"mok\"'s x is \"inf\", not a finite number"},
      {"TMX coordinate past double",
       {from_tmx},
       "in.tmx",
       Tmx(kTmxMok, "name=\"mok\" gid=\"24\" x=\"1e400\" was=\""),
       "in.tmx: the object \"mok\"'s x is \"1e400\", not a finite number"},
      {"NaN literal",
       {from_json},
       "in.json",
       Json("\"width\": 20", "\"width\": NaN"),
       "in.json: not JSON: parse error at line 6, column 11: syntax error while parsing value - "
       "invalid literal; last read: \"\"width\": N\""},
      {"Infinity literal",
       {from_json},
       "in.json",
       Json("\"width\": 20", "\"width\": Infinity"),
       "in.json: not JSON: parse error at line 6, column 11: syntax error while parsing value - "
       "invalid literal; last read: \"\"width\": I\""},
      // Wrong types
      {"width a string",
       {from_json},
       "in.json",
       Json("\"width\": 20", "\"width\": \"20\""),
       "in.json: the map's \"width\" is the string \"20\", not a whole number"},
      {"a layer's type a number",
       {from_json},
       "in.json",
       Json("\"type\": \"tilelayer\"", "\"type\": 7"),
       "in.json: the map's layer 1's \"type\" is 7, not a string"},
      {"data a string, stored as CSV",
       {from_json},
       "in.json",
       Json("\"data\": [", "\"data\": \"5,2,2\", \"old\": ["),
       "in.json: the tile layer \"level\"'s \"data\" is the string \"5,2,2\"; with the CSV "
       "format it is a list of tile numbers"},
      {"layers an object",
       {from_json},
       "in.json",
       Json("\"layers\": [", "\"layers\": {}, \"old\": ["),
       "in.json: the map's \"layers\" is an object, not a list"},
      {"infinite a number",
       {from_json},
       "in.json",
       Json("\"infinite\": false", "\"infinite\": 0"),
       "in.json: the map's \"infinite\" is 0, not true or false"},
      {"point a string",
       {from_json},
       "in.json",
       Json("\"gid\": 24,", "\"gid\": 24, \"point\": \"yes\","),
       "in.json: the object \"mok\"'s \"point\" is the string \"yes\", not true or false"},
      {"a coordinate null",
       {from_json},
       "in.json",
       Json("\"gid\": 24,\n     \"x\": ", "\"gid\": 24,\n     \"x\": null, \"was\": "),
       "in.json: the object \"mok\"'s \"x\" is null, not a finite number"},
      // Depth
      {"10^5 levels in data",
       {from_json},
       "in.json",
       Json(kJsonFirstCell, "\"data\": [\n    " + Nested(100000) + ","),
       "in.json: not a level map: lists and objects nest more than 64 deep"},
      {"10^5 levels in another member",
       {from_json},
       "in.json",
       deep_json,
       "in.json: not a level map: lists and objects nest more than 64 deep"},
      {"10^5 levels alone",
       {from_json},
       "in.json",
       Nested(100000),
       "in.json: not a level map: lists and objects nest more than 64 deep"},
      {"64 levels",
       {from_json},
       "in.json",
       Json("\"infinite\": false,", "\"deep\": " + Nested(63) + ", \"infinite\": false,"),
       ""},
      {"65 levels",
       {from_json},
       "in.json",
       Json("\"infinite\": false,", "\"deep\": " + Nested(64) + ", \"infinite\": false,"),
       "in.json: not a level map: lists and objects nest more than 64 deep"},
      {"10^5 XML elements deep, in a property",
       {from_tmx},
       "in.tmx",
       Tmx(" <tileset", Repeated("<p>", 100000) + Repeated("</p>", 100000) + " <tileset"),
       ""},
      // One level map
      {"two root maps",
       {from_tmx},
       "in.tmx",
       MazeMaps().tmx + "<map/>",
       "in.tmx: not a TMX map: there is more than one root element"},
      {"root not a map",
       {from_tmx},
       "in.tmx",
       "<tileset/>",
       "in.tmx: not a TMX map: the root element is <tileset>, not <map>"},
      {"two data",
       {from_tmx},
       "in.tmx",
       Tmx("</data>", "</data><data encoding=\"csv\">1</data>"),
       "in.tmx: the tile layer \"level\" has more than one <data>"},
      {"infinite 1",
       {from_tmx},
       "in.tmx",
       Tmx("infinite=\"0\"", "infinite=\"1\""),
       "in.tmx: the map is infinite; a level is 20 x 22 tiles"},
      {"infinite 2",
       {from_tmx},
       "in.tmx",
       Tmx("infinite=\"0\"", "infinite=\"2\""),
       "in.tmx: the <map> element's infinite is 2, not 0 or 1"},
      {"infinite true",
       {from_json},
       "in.json",
       Json("\"infinite\": false", "\"infinite\": true"),
       "in.json: the map is infinite; a level is 20 x 22 tiles"},
      {"no orientation",
       {from_tmx},
       "in.tmx",
       Tmx(" orientation=\"orthogonal\"", ""),
       "in.tmx: the map has no orientation; a level's is orthogonal"},
      {"an element among the CSV",
       {from_tmx},
       "in.tmx",
       Tmx(kTmxFirstRow, "5,<tile/>2,2,"),
       "in.tmx: the tile layer \"level\"'s <data> holds an element <tile>, not only text"},
      {"a comment among the CSV", {from_tmx}, "in.tmx", Tmx(kTmxFirstRow, "5,<!-- x -->2,2,"), ""},
      // Cells and tiles
      {"no cells",
       {from_tmx},
       "in.tmx",
       WithCsv(" \n "),
       "in.tmx: the tile layer \"level\" holds 0 tiles; a level's holds 20 x 22 = 440"},
      {"an empty cell",
       {from_tmx},
       "in.tmx",
       Tmx(kTmxFirstRow, "5,,2,"),
       "in.tmx: the tile layer \"level\"'s CSV data holds \"\", not a tile number"},
      {"439 cells",
       {from_tmx},
       "in.tmx",
       cells_439,
       "in.tmx: the tile layer \"level\" holds 439 tiles; a level's holds 20 x 22 = 440"},
      {"441 cells",
       {from_tmx},
       "in.tmx",
       cells_441,
       "in.tmx: the tile layer \"level\" holds 441 tiles; a level's holds 20 x 22 = 440"},
      {"no cells in JSON",
       {from_json},
       "in.json",
       Json("\"data\": [", "\"data\": [], \"old\": ["),
       "in.json: the tile layer \"level\" holds 0 tiles; a level's holds 20 x 22 = 440"},
      {"a flipped tile",
       {from_json},
       "in.json",
       Json(kJsonFirstCell, "\"data\": [\n    2147483653,"),
       "in.json: the tile on cell 1,1 is flipped or rotated; level tiles cannot be"},
      {"a rotated tile",
       {from_tmx},
       "in.tmx",
       Tmx(kTmxFirstRow, "536870917,2,2,"),
       "in.tmx: the tile on cell 1,1 is flipped or rotated; level tiles cannot be"},
      // Text encodings
      {"a UTF-8 byte order mark, TMX", {from_tmx}, "in.tmx", "\xEF\xBB\xBF" + MazeMaps().tmx, ""},
      {"a UTF-8 byte order mark, JSON",
       {from_json},
       "in.json",
       "\xEF\xBB\xBF" + MazeMaps().json,
       ""},
      // XML may be UTF-16, and the parser reads it so; JSON is UTF-8 only.
      {"UTF-16 TMX",
       {from_tmx},
       "in.tmx",
       Utf16(Replaced(MazeMaps().tmx, "encoding=\"UTF-8\"", "encoding=\"UTF-16\"")),
       ""},
      {"UTF-16 JSON",
       {from_json},
       "in.json",
       Utf16(MazeMaps().json),
       "in.json: not JSON: parse error at line 1, column 1: syntax error while parsing value - "
       "invalid literal; last read: \"\\xff\""},
      {"invalid UTF-8 in JSON",
       {from_json},
       "in.json",
       Json(kJsonMokName, "\"name\": \"\xFFmok\""),
       "in.json: not JSON: parse error at line 58, column 15: syntax error while parsing value "
       "- invalid string: ill-formed UTF-8 byte; last read: \"\"\\xff\""},
      {"invalid UTF-8 in TMX, shown escaped",
       {from_tmx},
       "in.tmx",
       Tmx(kTmxMok, "name=\"\xFFmok\" x=\""),
       "in.tmx: the layer \"starts\" holds an object \"\\xffmok\"; it holds only mok, ghost_a, "
       "ghost_b, ghost_c and ghost_d"},
      {"a terminal command in a name",
       {from_json},
       "in.json",
       Json(kJsonMokName, "\"name\": \"\\u001b[2Jmok\""),
       "in.json: the layer \"starts\" holds an object \"\\x1b[2Jmok\"; it holds only mok, "
       "ghost_a, ghost_b, ghost_c and ghost_d"},
      {"a long name, cut short",
       {from_tmx},
       "in.tmx",
       Tmx(kTmxMok, "name=\"" + std::string(100000, 'm') + "\" x=\""),
       "in.tmx: the layer \"starts\" holds an object \"" + std::string(40, 'm') +
           "...\"; it holds only mok, ghost_a, ghost_b, ghost_c and ghost_d"},
      {"a NUL byte",
       {from_tmx},
       "in.tmx",
       Tmx("<map", std::string("<!--\0-->", 8) + "<map"),
       "in.tmx: not XML: Error parsing comment at byte 43"},
      // Entities: only XML's own are expanded, none that a DOCTYPE defines, however many.
      {"an entity of the DOCTYPE",
       {from_tmx},
       "in.tmx",
       Replaced(Tmx("<map", "<!DOCTYPE map [<!ENTITY w \"20\">]>\n<map"), "width=\"20\"",
                "width=\"&w;\""),
       "in.tmx: the <map> element's width is \"&w;\", not a whole number"},
      {"a billion laughs",
       {from_tmx},
       "in.tmx",
       Replaced(Tmx("<map",
                    "<!DOCTYPE map [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;"
                    "&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                    "\n<map"),
                "width=\"20\"", "width=\"&c;\""),
       "in.tmx: the <map> element's width is \"&c;\", not a whole number"},
      // A key or attribute given twice is refused: the two formats' readers would keep
      // different ones.
      {"a key twice",
       {from_json},
       "in.json",
       Json("\"width\": 20,", "\"width\": 20, \"width\": 21,"),
       "in.json: not a level map: an object holds the key \"width\" twice"},
      {"an attribute twice",
       {from_tmx},
       "in.tmx",
       Tmx("width=\"20\"", "width=\"20\" width=\"21\""),
       "in.tmx: not XML: the <map> element gives the attribute \"width\" twice"},
      {"an attribute twice deep inside",
       {from_tmx},
       "in.tmx",
       Tmx(" <tileset", "<p><q><r a=\"1\" a=\"1\"/></q></p> <tileset"),
       "in.tmx: not XML: the <r> element gives the attribute \"a\" twice"},
      // Size
      {"a map past the limit",
       {from_json},
       "in.json",
       MazeMaps().json + many_spaces,
       "in.json: larger than 4194304 bytes, not a level map"},
      {"a map at the limit",
       {from_json},
       "in.json",
       MazeMaps().json + std::string((4u << 20) - MazeMaps().json.size(), ' '),
       ""},
      // Tile sets in files of their own
      {"a missing tile set file",
       {from_tmx},
       "in.tmx",
       TmxWithTilesetFile("gone.tsx"),
       "in.tmx: its tile set \"gone.tsx\": file not found (error 2)"},
      {"a device as tile set file",
       {from_json},
       "in.json",
       JsonWithTilesetFile("/dev/zero"),
       "in.json: its tile set \"/dev/zero\": access denied (error 5)"},
      {"a map as tile set file",
       {from_tmx},
       "in.tmx",
       TmxWithTilesetFile("sets/t.tsx"),
       "in.tmx: its tile set \"sets/t.tsx\": not a TSX tile set: the root element is <map>, not "
       "<tileset>",
       Kind::kFile,
       {{"sets/t.tsx", "<map/>"}}},
      {"a tile set file of 24 tiles",
       {from_json},
       "in.json",
       JsonWithTilesetFile("t.tsj"),
       "in.json: the map's tile set has 24 tiles; a level's has 28, or 23 without the start "
       "markers",
       Kind::kFile,
       {{"t.tsj", "{\"type\": \"tileset\", \"tilecount\": 24}"}}},
      {"a tile set file nested deep",
       {from_tmx},
       "in.tmx",
       TmxWithTilesetFile("t.json"),
       "in.tmx: its tile set \"t.json\": not a level map: lists and objects nest more than 64 deep",
       Kind::kFile,
       {{"t.json", Nested(100000)}}},
      // A name from the map is read only as an ordinary file, never as a stream.
      {"a tile set that is standard input",
       {from_json},
       "in.json",
       JsonWithTilesetFile("/dev/stdin"),
       "in.json: its tile set \"/dev/stdin\": access denied (error 5)"},
      {"a tile set file beside, as TSX",
       {from_tmx},
       "in.tmx",
       TmxWithTilesetFile("sets/../t.tsx"),
       "",
       Kind::kFile,
       {{"t.tsx", "<tileset name=\"t\" tilecount=\"23\"/>"}}},
      {"a tile set file beside, as TSJ",
       {from_json},
       "in.json",
       JsonWithTilesetFile("t.tsj"),
       "",
       Kind::kFile,
       {{"t.tsj", "{\"type\": \"tileset\", \"tilecount\": 23}"}}},
      {"an encoding Tiled has not",
       {"to-tmx", "in.RAW", "--encoding", "lz4"},
       "in.RAW",
       Maze(),
       "to-tmx: --encoding is csv, base64, zlib, gzip or zstd, not 'lz4'\nTry 'tavro-level "
       "to-tmx --help'."},
      // What is no file
      // A FIFO is read as the stream it is, and what it brings is held to the same rules.
      {"a FIFO, from-tmx",
       {from_tmx},
       "in.tmx",
       "<tileset/>",
       "in.tmx: not a TMX map: the root element is <tileset>, not <map>",
       Kind::kFifo},
      {"a FIFO, check",
       {"check"},
       "in.RAW",
       std::string(12, '\0'),
       "in.RAW: 12 bytes, not a level file (a level file is 450 bytes)",
       Kind::kFifo},
      {"a FIFO, info",
       {"info"},
       "in.RAW",
       Maze() + "x",
       "in.RAW: 451 bytes, not a level file (a level file is 450 bytes); only the editor itself "
       "loads a longer file, reading its first 450 bytes",
       Kind::kFifo},
      {"a FIFO, export",
       {"export"},
       "in.RAW",
       "",
       "in.RAW: 0 bytes, not a level file (a level file is 450 bytes)",
       Kind::kFifo},
      {"a FIFO, to-json",
       {"to-json"},
       "in.RAW",
       std::string((4u << 20) + 100, '\x0b'),
       "in.RAW: larger than 4194304 bytes, not a level file (a level file is 450 bytes)",
       Kind::kFifo},
      {"a directory, from-json",
       {from_json},
       "in.json",
       "",
       "in.json: access denied (error 5)",
       Kind::kDirectory},
      {"a directory, render",
       {"render"},
       "in.RAW",
       "",
       "in.RAW: access denied (error 5)",
       Kind::kDirectory},
      {"a device",
       {from_json, "/dev/zero", "-o", "OUT.RAW"},
       "",
       "",
       "/dev/zero: access denied (error 5)"},
      // Outputs that cannot be written leave the other one unwritten too.
      {"to-tmx where the tile set's picture cannot go",
       {"to-tmx", "in.RAW", "-o", "out.tmx"},
       "in.RAW",
       Maze(),
       "out-tiles.png: access denied (error 5)",
       Kind::kFile,
       {{"out-tiles.png/keep", "a directory under the picture's name"}}},
      {"to-json into a missing directory",
       {"to-json", "in.RAW", "-o", "missing/m.json"},
       "in.RAW",
       Maze(),
       "missing/m.json: path not found (error 3)"},
  };
}

// Sets up a directory, runs the tool in it, then checks the result in one of two ways, depending
// on whether `err` is empty. Each case has its own directory, so rows share no files and their
// order doesn't matter.
void RunCase(const Case& c) {
  // All rows of a table run inside one test, so this is what tells which row a failure belongs to.
  SCOPED_TRACE(c.what);
  TempDir dir;
  // Stays empty through the setup. A refused case checks at the end that it still is.
  std::filesystem::create_directory(dir / "sub");
  switch (c.kind) {
    case Kind::kFile:
      // Without an input name the path would be the directory itself, so nothing is written.
      if (!c.input.empty()) WriteBytes(dir / c.input, c.bytes);
      break;
    case Kind::kFifo:
      // A failure here returns from RunCase alone, and the loop in the test goes on to the next
      // row.
      ASSERT_EQ(mkfifo((dir / c.input).c_str(), 0666), 0);
      // A FIFO stores nothing, so the bytes wait in an ordinary file that a background `cat`
      // copies into it during the run. Opening a FIFO to write blocks until a reader opens it, so
      // the writer can't run to its end before the tool starts. An empty file gives the reader an
      // immediate end of input.
      WriteBytes(dir / "feed", c.bytes);
      break;
    case Kind::kDirectory: std::filesystem::create_directory(dir / c.input); break;
  }
  for (const auto& [name, bytes] : c.beside) {
    // For "out-tiles.png/keep" this makes a directory named out-tiles.png, exactly where the tool
    // wants to write its picture. For a plain name the parent is the case's own directory, which
    // exists already, and the call does nothing.
    std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
    WriteBytes(dir / name, bytes);
  }
  // Taken after all inputs are in place and before the tool runs, so any difference later is the
  // tool's doing.
  const std::vector<std::string> before = dir.Entries();
  std::vector<std::string> args = c.args;
  // Has to come before the shell wrappers below, which put more entries in front and would spoil
  // the count.
  if (args.size() == 1) args.push_back(c.input);
  ProcessResult result;
  // The sanitizers reserve far more address space than any limit here would allow.
  if (c.memory_megabytes > 0 && !kSanitized) {
    // With `sh -c`, the first word after the script is $0, here the tool, and the rest are "$@",
    // its arguments. exec puts the tool in the shell's place, so it inherits the limit and the
    // status is its own. ulimit counts in units of 1024 bytes, so 64 gives 64000 of them.
    args.insert(args.begin(), {"/bin/sh", "-c",
                               "ulimit -v " + std::to_string(c.memory_megabytes * 1000) +
                                   " && exec \"$0\" \"$@\"",
                               TAVRO_LEVEL_BINARY});
    ProcessOptions options;
    options.cwd = dir.path();
    options.env["DISPLAY"] = std::nullopt;
    result = RunProcess(args, options);
  } else if (c.kind == Kind::kFifo) {
    // A writer that waits for the tool to open the FIFO, and gives up if it never does.
    args.insert(args.begin(), {"/bin/sh", "-c",
                               "timeout 20 sh -c 'cat feed >\"$1\"' - \"" + c.input +
                                   "\" >/dev/null 2>&1 & exec \"$0\" \"$@\"",
                               TAVRO_LEVEL_BINARY});
    // In the command above, the writer's own output goes to /dev/null, so it neither adds to the
    // tool's messages nor holds its output open. The input's name is pasted into the script, so it
    // must contain nothing special to the shell.
    ProcessOptions options;
    options.cwd = dir.path();
    options.env["DISPLAY"] = std::nullopt;
    result = RunProcess(args, options);
  } else {
    result = RunLevelTool(args, dir.path());
  }
  // Accepted: the tool must succeed without a word, and the altered map must still give the maze's
  // level, byte for byte.
  if (c.err.empty()) {
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // No -o is given, so the output takes the input's name with the extension RAW. If the file is
    // missing, ReadBytes yields no value, which is unequal to the maze and fails the check.
    EXPECT_EQ(ReadBytes(dir / "in.RAW"), Maze());
    return;
  }
  EXPECT_EQ(result.status, 2);
  // The whole text is compared, so an extra warning or a second message fails the case as well.
  EXPECT_EQ(result.err, "tavro-level: " + c.err + "\n");
  // Catches a half-written output or a leftover temporary file, and in rows with two outputs also
  // the one that could have been written.
  EXPECT_EQ(dir.Entries(), before);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "sub"));
}

TEST(LevelToolHostile, EveryInputEndsWithAStatusAndAMessageAndARefusalWritesNothing) {
  // The vector lives until the loop ends, so each row can be passed by reference.
  for (const Case& c : Cases()) RunCase(c);
}

// The maze's map as the tool writes it with --encoding, made once for each.
const std::string& EncodedMaze(const std::string& format, LayerEncoding encoding) {
  // A std::map keeps its elements in place when others are added, so references returned earlier
  // stay valid while new encodings are made.
  static std::map<std::pair<std::string, LayerEncoding>, std::string> maps;
  // The lookup inserts an empty string for a new pair, and empty means not made yet. If the tool
  // wrote nothing, the entry stays empty and the next call tries again.
  std::string& map = maps[{format, encoding}];
  if (map.empty()) {
    TempDir dir;
    WriteBytes(dir / "L.RAW", Maze());
    const auto result = RunLevelTool({"to-" + format, "L.RAW", "-o", "m." + format, "--encoding",
                                      std::string(level_tool::EncodingName(encoding))},
                                     dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    map = ReadBytes(dir / ("m." + format)).value_or("");
  }
  return map;
}

// Where that map holds its tile layer's base64 text.
std::pair<std::size_t, std::size_t> DataPlace(const std::string& map, const std::string& format) {
  // In TMX the text sits on a line of its own, indented by three spaces. In JSON it directly
  // follows the key, between quotes.
  const std::string open = format == "tmx" ? "\n   " : "\"data\": \"";
  // For TMX the search starts at the <data> tag, because the same line break and indentation may
  // occur earlier in the file. JSON is searched from its start.
  const std::size_t from = map.find(open, map.find(format == "tmx" ? "<data" : "")) + open.size();
  // Returns a start and a length, not an end, as substr and replace take them. Base64 contains no
  // quote, so in JSON the next quote ends the text.
  return {from, map.find(format == "tmx" ? "\n  </data>" : "\"", from) - from};
}
std::string DataOf(const std::string& format, LayerEncoding encoding) {
  // The reference points into the cache and is only read. WithData takes a copy, because it edits
  // the text.
  const std::string& map = EncodedMaze(format, encoding);
  const auto [from, size] = DataPlace(map, format);
  return map.substr(from, size);
}
// That map with `data` as its tile layer's base64 text.
std::string WithData(const std::string& format, LayerEncoding encoding, const std::string& data) {
  // The encoding named in the map stays as it was, so `data` is decoded as that format whatever it
  // holds. The gzip stream given as zlib relies on this.
  std::string map = EncodedMaze(format, encoding);
  const auto [from, size] = DataPlace(map, format);
  return map.replace(from, size, data);
}

// The bytes of `tiles` tiles of number `gid`, as 32-bit little-endian words.
std::string Words(std::size_t tiles, std::uint32_t gid) {
  // The lowest byte goes first, so number 11 becomes 0B 00 00 00. Built by shifts, the result
  // doesn't depend on the byte order of the machine running the test.
  std::string words;
  for (std::size_t i = 0; i < tiles; ++i)
    for (int shift = 0; shift < 32; shift += 8) words += static_cast<char>(gid >> shift & 0xFF);
  return words;
}

std::string Zlib(const std::string& bytes, bool gzip) {
  z_stream z{};
  // A window size of 15 makes zlib wrap the data in its own format, and adding 16, giving 31,
  // selects gzip. The compressed data inside follows the same rules for both.
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound needs the initialised stream, because the bound depends on its settings. With
  // that much room a single call to deflate can finish.
  std::string packed(deflateBound(&z, bytes.size()), '\0');
  // Without ZLIB_CONST, zlib declares its input pointer as non-const, though it doesn't write
  // through it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // total_out must be read before deflateEnd. The buffer was sized for the worst case and is cut
  // to what was really written.
  packed.resize(z.total_out);
  deflateEnd(&z);
  return packed;
}

std::string Zstd(const std::string& bytes) {
  std::string packed(ZSTD_compressBound(bytes.size()), '\0');
  // The third-last and second-last arguments are the input, and the last is the compression level.
  // The returned size trims the buffer from its upper bound.
  packed.resize(ZSTD_compress(packed.data(), packed.size(), bytes.data(), bytes.size(), 3));
  return packed;
}

std::string Base64(const std::string& bytes) {
  const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Takes three bytes at a time as one 24-bit number and writes it as four digits of 6 bits. The
  // bytes 0B 00 00 00 give "CwAA" and then "AA==".
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::string group = bytes.substr(i, 3);
    std::uint32_t v = 0;
    // A short last group is filled up with zero bits. The cast to unsigned char keeps bytes from
    // 0x80 up from being sign-extended over the ones before them.
    for (std::size_t k = 0; k < 3; ++k)
      v = v << 8 | (k < group.size() ? static_cast<unsigned char>(group[k]) : 0u);
    // n bytes need n + 1 digits and the rest is padding: one byte gives two digits and "==", two
    // bytes give three and "=".
    for (std::size_t k = 0; k < 4; ++k)
      text += k <= group.size() ? digits[v >> (18 - 6 * k) & 63] : '=';
  }
  return text;
}

// The bytes with one of them changed, a third of the way in.
std::string Damaged(std::string bytes) {
  // XOR with a value other than zero is sure to change the byte. The rows expect a particular
  // decoder message, and which one appears depends on the byte that is hit, so another position or
  // mask may call for other messages. The input must not be empty.
  bytes[bytes.size() / 3] = static_cast<char>(bytes[bytes.size() / 3] ^ 0x55);
  return bytes;
}

// Builds the same rows for TMX and for JSON, so both readers are held to the same wording. Most
// replace the base64 text in a map the tool wrote with that encoding.
std::vector<Case> EncodedCases() {
  using enum LayerEncoding;
  // A tile takes 4 bytes, so this is 1048576 tiles.
  constexpr std::size_t kLimitTiles = (4u << 20) / 4;  // the tiles that make 4 MiB
  // Not the maze's layout but 440 tiles of number 11, the right size of 1760 bytes. The rows made
  // from it are all refused, so its content is never compared with a level.
  const std::string maze = Words(440, 11);
  std::vector<Case> cases;
  for (const std::string format : {"tmx", "json"}) {
    const std::string in = "in." + format;
    const std::vector<std::string> from = {"from-" + format};
    // `data` goes into the map as it is, so callers encode it themselves or pass broken base64 on
    // purpose.
    const auto row = [&](const std::string& what, LayerEncoding encoding, const std::string& data,
                         const std::string& err) {
      // An empty `err` must stay empty, since that is how RunCase knows an accepted case.
      // Otherwise the input's name goes in front, as the tool prints it.
      cases.push_back({format + ": " + what, from, in, WithData(format, encoding, data),
                       err.empty() ? "" : in + ": " + err});
    };
    const std::string layer = "the tile layer \"level\"";
    const std::string too_large =
        layer + " decompresses to more than 4194304 bytes, not a level's layer";
    row("no tiles", kBase64, "", layer + " holds 0 tiles; a level's holds 20 x 22 = 440");
    // Sound base64 and whole tiles, so the one thing left to object to is the count.
    row("439 tiles", kBase64, Base64(Words(439, 11)),
        layer + " holds 439 tiles; a level's holds 20 x 22 = 440");
    // Seven digits carry 42 bits, which is 5 whole bytes: one tile and a byte over.
    row("5 bytes", kBase64,
        "AAAAAAA=", layer + " holds 5 bytes of data, not a whole number of 4-byte tiles");
    // Uses the text the tool wrote for the real maze, because this row is accepted and the level
    // that comes out is compared with it.
    std::string unpadded = DataOf(format, kBase64);
    EXPECT_NE(unpadded.find('='), std::string::npos);  // 1760 bytes, so one "=" pads them
    unpadded = unpadded.substr(0, unpadded.find('='));
    row("the maze without its padding", kBase64, unpadded, "");
    row("a character that is no base64", kBase64, "AAAA*AAA",
        layer + "'s base64 data holds the character \"*\", which is not base64");
    row("padding in the middle", kBase64, "AA==AAAA",
        layer + "'s base64 data holds a character after its padding");
    // Four digits make three bytes, and the fifth brings 6 bits, too few for another byte.
    row("a lone last digit", kBase64, "AAAAA",
        layer + "'s base64 data does not end on a whole byte");
    row("damaged zlib", kZlib, Base64(Damaged(Zlib(maze, false))),
        layer + "'s zlib data is damaged: invalid distance too far back");
    // Eight bytes are the 2-byte zlib header and the start of the compressed data. What is there
    // is valid, so the decoder finds no damage but runs out of input.
    row("zlib cut short", kZlib, Base64(Zlib(maze, false).substr(0, 8)),
        layer + "'s zlib data ends before its end");
    row("zlib and more", kZlib, Base64(Zlib(maze, false) + "more"),
        layer + "'s zlib data has bytes after its end");
    // zlib requires its first two bytes, read as one number, to be divisible by 31. A gzip stream
    // starts with 1F 8B, which is 8075 and leaves 15, so it fails at the header.
    row("gzip given as zlib", kZlib, Base64(Zlib(maze, true)),
        layer + "'s zlib data is damaged: incorrect header check");
    // The damaged stream still unpacks here, and the checksum at the end of the gzip data gives it
    // away.
    row("damaged gzip", kGzip, Base64(Damaged(Zlib(maze, true))),
        layer + "'s gzip data is damaged: incorrect data check");
    // The gzip header written here takes 10 bytes, so the cut falls just after the compressed data
    // begins.
    row("gzip cut short", kGzip, Base64(Zlib(maze, true).substr(0, 12)),
        layer + "'s gzip data ends before its end");
    row("damaged zstd", kZstd, Base64(Damaged(Zstd(maze))),
        layer + "'s zstd data is damaged: Data corruption detected");
    row("zstd cut short", kZstd, Base64(Zstd(maze).substr(0, 6)),
        layer + "'s zstd data ends before its end");
    // A zstd input may hold several frames in a row, so the extra bytes are read as the start of
    // another frame and don't match its magic number. That is why the message differs from the
    // zlib one for the same addition.
    row("zstd and more", kZstd, Base64(Zstd(maze) + "more"),
        layer + "'s zstd data is damaged: Unknown frame descriptor");
    for (const LayerEncoding e : {kZlib, kGzip, kZstd}) {
      // Layers of zeros shrink so far that even 64 MiB leaves a map file well below the
      // 4194304-byte limit on the file itself. The refusal therefore comes from the unpacked size.
      const auto pack = [&](std::size_t tiles) {
        const std::string words = Words(tiles, 0);
        return Base64(e == kZstd ? Zstd(words) : Zlib(words, e == kGzip));
      };
      const std::string name(level_tool::EncodingName(e));
      // Exactly 4194304 bytes pass the limit on unpacking, and the layer is then refused for its
      // number of tiles. The next row, 4 bytes longer, has to fail at the limit instead.
      row(name + " of exactly 4 MiB", e, pack(kLimitTiles),
          layer + " holds 1048576 tiles; a level's holds 20 x 22 = 440");
      row(name + " of 4 MiB and a tile more", e, pack(kLimitTiles + 1), too_large);
      // Refused while it inflates, within far less memory than the layer would take.
      row(name + " of 64 MiB", e, pack(kLimitTiles * 16), too_large);
      // Applies to the row just added, so it must directly follow that call. The limit of 64000
      // KiB is less than the 65536 KiB the unpacked layer would need by itself.
      cases.back().memory_megabytes = 64;
    }
  }
  return cases;
}

TEST(LevelToolHostile, EncodedLayersDamagedOrTooLargeAreRefused) {
  for (const Case& c : EncodedCases()) RunCase(c);
}

// Under a memory limit, the tool runs out of memory at every point of reading a large map
// that some limit meets; each ends with status 2 and a message, never with a signal.
TEST(LevelToolHostile, RunningOutOfMemoryAnywhereIsStatus2) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' allocator ends the process on failure";
  TempDir dir;
  // 2096952 pairs and a last digit make 4193905 bytes, which leaves 399 below the size limit for
  // the rest of the map. The file is thus read and parsed in full, with about two million numbers
  // to store.
  const std::string cells = Repeated("0,", (4u << 20) / 2 - 200) + "0";
  WriteBytes(dir / "in.json",
             "{\"width\":20,\"height\":22,\"tilewidth\":8,\"tileheight\":8,\"layers\":[{\"type\":"
             "\"tilelayer\",\"data\":[" +
                 cells + "]}]}");
  // Each element is 9 bytes long, and 419430 of them come to 3774870 bytes, again below the limit.
  // Neither map is a valid level, so the tool must end with status 2 even where memory is
  // sufficient.
  WriteBytes(dir / "in.tmx",
             "<map width=\"20\">" + Repeated("<a b=\"\"/>", (4u << 20) / 10) + "</map>");
  // From the least address space in which the program can be loaded at all with its libraries:
  // below it, the loader fails first.
  int least = 8;
  // Tries 8, 12, 16 and so on until `--version` succeeds. The figure depends on the machine and
  // its libraries, so it is measured and not written down.
  for (; least < 120; least += 4) {
    const auto loads = RunProcess({"/bin/sh", "-c",
                                   "ulimit -v " + std::to_string(least * 1000) + " && exec '" +
                                       TAVRO_LEVEL_BINARY + "' --version"},
                                  {});
    if (loads.status == 0) break;
  }
  // Counts the runs whose message mentions memory, across both formats.
  int out_of_memory = 0;
  for (const std::string format : {"tmx", "json"}) {
    // Steps of 4 from `least` to `least` + 112 give 29 limits for each format, so the allocation
    // that fails falls at different points of the work.
    for (int megabytes = least; megabytes <= least + 112; megabytes += 4) {
      SCOPED_TRACE(format + " under " + std::to_string(megabytes) + " MB");
      // exec matters here: the shell is gone by the time the map is read, so a signal or status in
      // the result belongs to the tool.
      const std::string command = "ulimit -v " + std::to_string(megabytes * 1000) + " && exec '" +
                                  TAVRO_LEVEL_BINARY + "' from-" + format + " in." + format;
      ProcessOptions options;
      options.cwd = dir.path();
      const auto result = RunProcess({"/bin/sh", "-c", command}, options);
      // A crash or an abort from an uncaught exception would show up here as a signal.
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.status, 2) << result.err;
      EXPECT_TRUE(result.err.starts_with("tavro-level: in." + format + ": ")) << result.err;
      // Larger limits may let the map be read in full and refused for another reason, so a single
      // run is not required to mention memory.
      out_of_memory += result.err.find("memory") != std::string::npos ? 1 : 0;
      // Just the two inputs may be there, so a run that fails halfway must not leave an output
      // behind.
      EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.json", "in.tmx"}));
    }
  }
  // Without at least one run that really ran out, the loop would have shown nothing about that
  // path.
  EXPECT_GT(out_of_memory, 0);
}

}  // namespace
}  // namespace tavro
