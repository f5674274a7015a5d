/*
 * Holds the help and version texts as constants compiled into the program, with no state and no
 * work at run time beyond handing out views of them. The general help and the version text leave
 * through two functions; the help of single commands is exposed as constants. Being constexpr,
 * these would by default be private to this translation unit: the extern declarations in the
 * included header give them external linkage, so a new text has to be declared there and seen here
 * before its definition. The help texts are raw literals and come out exactly as typed, spaces and
 * line ends included.
 */
#include "tool/help.h"

namespace tavro::level_tool {

namespace {

// The delimiter HELP is needed, not ornament: the text itself holds a parenthesis followed by a
// quote, as after "reason (error N)" under the exit statuses, and a plain R"( literal would end
// right there. The text starts directly after the opening parenthesis, so no blank line is printed
// first, and the line end before the closing one finishes the last line. Commands are summarised
// here and told in full in their own texts, so a changed option usually means two edits; those of
// merge and take are declared in tool/git/merge_commands.h.
constexpr std::string_view kToolHelp = R"HELP(Usage: tavro-level COMMAND FILE... [OPTION]...
       tavro-level COMMAND --help | tavro-level help COMMAND
       tavro-level --help | --version

The command-line companion of the Tavro level editor, for build pipelines,
previews and checks: it reads and writes the editor's level files without a
display, shows levels as text for diffs, and turns levels into maps of the
Tiled map editor and back. NAME.RAW is the editor's binary level file (450
bytes), NAME.LEV its assembler source file.

Commands:
  new NAME [--from LEVEL.RAW] [--force]
        write a level to begin with, NAME.RAW and NAME.LEV, that check passes
  export NAME.RAW... [-o NAME.LEV]
        write the assembler source file, byte for byte as the editor saves it
  render NAME.RAW... [-o FILE.png] [--scale N] [--aspect] [--cursor X,Y,CODE]
        draw the level as the editor shows it, as a PNG picture
  check NAME.RAW... [--format json]
        report what to fix before playing the level
  info NAME.RAW... [--format json]
        show the start cells, the cells of each code and the pellet count
  text NAME.RAW [-o FILE.txt]
        show the level as text, for people and for diffs
  from-text FILE.txt [-o NAME.RAW]
        write the binary level file of a level's text
  diff A.RAW B.RAW [--png FILE.png]
        list the cells and start markers that differ, and draw them
  merge BASE OURS THEIRS [-o OUT] [--name NAME]
        merge two levels cell by cell, as git's merge driver
  take FROM.RAW INTO.RAW UNIT... [-o OUT]
        copy cells or start markers from one level into another
  git-hook > .git/hooks/pre-commit
        print the git hook that checks levels before they go in
  sheet NAME.RAW... -o FILE.png [--columns N] [--scale N] [--aspect]
        [--screen] [--no-findings] [--sort natural|given]
        draw several levels side by side in one labelled picture
  to-tmx NAME.RAW... [-o FILE.tmx]
  to-json NAME.RAW... [-o FILE.json]
        write the level as a Tiled map, TMX or JSON
  from-tmx FILE.tmx [-o NAME.RAW]
  from-json FILE.json [-o NAME.RAW]
        write the binary level file of a Tiled map
  gallery NAME.RAW... -o DIR [--sort natural|given] [--title TEXT]
        write a static page of the levels, their pictures and files
  recover --list | NAME [-o FILE.RAW] | --discard NAME
        list, restore or remove the editor's copies of unsaved levels
  install-tiled [--force]
        link the Tiled extension that opens and saves levels into Tiled's folder

Without -o, a command writes beside its file, under the file's name with the
new extension: NAME.RAW gives NAME.LEV, NAME.png, NAME.tmx or NAME.json, and
FILE.tmx gives FILE.RAW. With several files, -o names a directory (end it
with '/'). "-" as a file is standard input, and "-o -" writes to standard
output (the default for an input from standard input); a PNG picture or a
binary level file is not written to a terminal. A level file must be exactly
450 bytes long. Every file is written under a temporary name and put in
place only when it is complete; a command never writes over its own input.
An output that is no ordinary file (-o /dev/null, a named pipe, /dev/stdout)
is written where it is.

Options:
  -h, --help     show this help, or a command's help after the command's name
  -V, --version  show the version

Exit status:
  0  success; for check, no findings; for diff, the same levels
  1  check found something; diff found differences
  2  a usage error, a file that cannot be read or written, or a level or map
     that the output cannot hold exactly. The reason is on standard error:
     "tavro-level: FILE: reason (error N)" for the editor's file errors, with
     the editor's error number. With several files, the others are still
     done, and the status is the worst.
)HELP";

}  // namespace

// The exact bytes matter because check compares a NAME.LEV beside the level with what export
// writes and reports a difference: an editor that adds a line end after the last comma is enough
// to cause that finding. The header line holds 11 values, the Mok's two start bytes, the pellet
// count and two bytes for each of four ghosts; the 22 row lines hold 20 cells each, 440 in all.
// The CR LF named in the text concerns the exported file, not the line ends of this literal.
constexpr std::string_view kExportHelp = R"HELP(Usage: tavro-level export NAME.RAW... [-o NAME.LEV]

Writes the level's assembler source file byte for byte as the editor's save
writes it: the line
   dc.b MokX,MokY,pellets,GaX,GaY,GbX,GbY,GcX,GcY,GdX,GdY
then one " dc.b " line of 20 cells, each followed by a comma, for each of the
22 rows, with CR LF before each row line and nothing after the last comma.

Options:
  -o, --output NAME.LEV  the file to write (default: NAME.LEV beside NAME.RAW)
  -h, --help             show this help

Example:
  tavro-level export levels/LEVEL1.RAW -o build/LEVEL1.LEV
)HELP";

// The numbers belong together: the frame is 320 x 200, and pixels 1.2 times as tall as wide make
// it 200 x 1.2 = 240 high, which is 4:3. The example's --scale 3 --aspect therefore gives 960 x
// 720. The cursor's range stops at column 20, the last of the grid, although start markers may lie
// in columns 21 and 22, and its codes stop at 23 because 24 and above have no tile to show. The
// second usage line is indented by hand to stand under the first one's arguments.
constexpr std::string_view kRenderHelp =
    R"HELP(Usage: tavro-level render NAME.RAW... [-o FILE.png] [--scale N] [--aspect]
                             [--cursor X,Y,CODE]

Draws the level as the editor shows it, in the colours of its palette (the
VGA palette of display mode 13h), as a PNG picture: the 320 x 200 frame with
the grid and the start markers of the Mok (white) and of ghosts a, b, c and
d, each drawn over the ones before it.

An input named NAME.LEV is read as the assembler source file that export
writes for a level, and drawn as that level; any other .LEV is refused. This
is what the file manager's thumbnails of levels are drawn with.

Options:
  -o, --output FILE.png  the picture to write (default: NAME.png beside
                         NAME.RAW)
  --scale N              make each pixel N x N pixels, N from 1 to 16
                         (default 1)
  --aspect               give the picture the 4:3 shape of the PC's
                         screen: each pixel 1.2 times as tall as it is wide
                         (320 x 240 at scale 1)
  --cursor X,Y,CODE      draw the cursor on cell X,Y (column 1..20, row
                         1..22) showing bloc code CODE (0..23; 0 shows none)
  -h, --help             show this help

Example:
  tavro-level render LEVEL1.RAW -o LEVEL1.png --scale 3 --aspect
)HELP";

// Some findings switch others off, and the text has to keep saying so: five markers still on cell
// 1,1 give one finding in place of those on the starts, and a bad start for the Mok stops the
// search for unreachable dots, which would have no sound place to begin. The pellet rule works on
// the low 8 bits, so 300 pellets are counted as 300 - 256 = 44, and 256 as 0. Of codes 0..23, 21
// are walls, leaving 0, 11 and 16 open; a cell of code 40 is a finding, yet does not block the
// way.
constexpr std::string_view kCheckHelp = R"HELP(Usage: tavro-level check NAME.RAW... [--format json]

Reports what a level designer wants to know before playing the level, one
finding a line, as "NAME.RAW:X,Y: message" (X the column, Y the row, cell 1,1
at the top left; the status bar of Tiled counts from 0 and shows the same
cell as X-1, Y-1), or as "NAME.RAW: message" for the level as a whole:
  - a cell holding a code that draws nothing (24..255; 0 is an empty cell);
  - a start marker outside the grid (column 21 or 22), on a wall, or with
    start bytes that are not multiples of 12;
  - start markers never placed: all five still on cell 1,1 (then nothing
    else about the starts is reported);
  - a dot or power dot that the Mok cannot reach from its start, moving up,
    down, left and right through cells that are not walls (not looked for
    while the Mok's start is itself a finding);
  - a level with no dots or power dots;
  - more than 255 pellets (dots and power dots): the .LEV header keeps the
    count in one byte, which the game's assembler cuts to its low 8 bits, so
    the game would count N modulo 256;
  - a NAME.LEV beside NAME.RAW that is not byte for byte what export writes
    for it: "NAME.LEV: not the export of NAME.RAW; run tavro-level export
    NAME.RAW".

The last line of each file gives its pellet count, "NAME.RAW: N pellets".

Walls are the codes 1..10 (solid walls), 12..15 (wall ends), 17..22 (double
walls) and 23 (the crossing); 0, 11, 16 and 24..255 are open.

Options:
  --format FORMAT  text (the default), or json: one JSON document for all
                   the files, laid out as the manual page tells
  -h, --help       show this help

Exit status: 0 no file has a finding, 1 findings, 2 a file could not be
read (the other files are still checked) or a usage error.

Example:
  tavro-level check LEVEL1.RAW || echo "LEVEL1 needs work"
)HELP";

// The paragraph on --format stands word for word in kCheckHelp too, so a change to the JSON
// output's description belongs in both. One document for all the files means that a script parses
// the output once, however many levels it names, while the "==>" headings separate levels in the
// text form. The pellet count is the sum of two of the listed code counts, dots (11) and power
// dots (16): 180 cells of the first and 4 of the second give 184.
constexpr std::string_view kInfoHelp = R"HELP(Usage: tavro-level info NAME.RAW... [--format json]

Describes the level: the cell (column,row) of each start marker, how many
cells hold each code that occurs, with the code's tile, and the pellet count.
With several files, each has a heading, "==> NAME.RAW <==".

Options:
  --format FORMAT  text (the default), or json: one JSON document for all
                   the files, laid out as the manual page tells
  -h, --help       show this help

Example:
  tavro-level info LEVEL1.RAW
)HELP";

// Two numberings meet in this text. In the layer, number N is bloc code N and 0 is an empty cell,
// while the tile set counts from 0, so the power dot, code 16, is tile 15. The 23 codes take tiles
// 0 to 22 and the five markers 23 to 27, 28 tiles in all, the number from-tmx expects. The
// backslash that ends the example's first line is printed as typed, since a raw literal does not
// join lines there; in an ordinary literal both the backslash and the line break would vanish.
constexpr std::string_view kToTmxHelp =
    R"HELP(Usage: tavro-level to-tmx NAME.RAW... [-o FILE.tmx] [--encoding FORMAT]
                             [--tileset FILE.tsx] [--world FILE.world]
                             [--columns N] [--sort natural|given]

Writes the level as a map of the Tiled map editor, in its XML format (TMX,
to-tmx) or its JSON format (to-json): a 20 x 22 orthogonal map of 8 x 8 tiles
with one tile layer, "level", in which tile number N is bloc code N (an empty
cell, code 0, has no tile), and an object layer "starts" with five tile
objects named mok, ghost_a, ghost_b, ghost_c and ghost_d, each its marker's
sprite on its start cell, as the editor draws it, so that the five starts
stand apart in Tiled and in tmxrasterizer. The tile set's picture, the 23
tiles in the grid's colours and then the five markers' sprites in theirs
(tiles 23 to 27, of type "start marker"), on a transparent background, is
written beside the map as FILE-tiles.png.

Each tile carries its bloc code as the integer property "code" and its kind
as its type (class): wall, wall end, double wall, crossing, dot or power dot;
Tiled numbers the tiles from 0, so tile 0 is code 1. The markers' tiles have
no code.

A map holds only what it gives back exactly: cells of codes 0..23 and start
bytes that are multiples of 12. Any other level is refused with exit status
2, and nothing is written: neither the map nor the tile set's picture.

Options:
  -o, --output FILE.tmx  the map to write (default: NAME.tmx beside NAME.RAW;
                         a directory with several files)
  --encoding FORMAT      the tile layer's format, as Tiled names them: csv
                         (the default), base64, or base64 compressed with
                         zlib, gzip or zstd
  --tileset FILE.tsx     the shared tile set to write and refer to; its
                         picture is FILE.png beside it
  --world FILE.world     also write a Tiled world that places the maps side
                         by side, in order, for Tiled's world view and
                         tmxrasterizer
  --columns N            the world's maps N to a row, 1 to 64, a tile apart
                         (default: all in one row)
  --sort natural|given   the levels in natural order (the default; see
                         tavro-level sheet --help), or as given
  -h, --help             show this help

Example:
  tavro-level to-tmx levels/*.RAW -o maps/ --tileset maps/tavro.tsx \
      --world maps/levels.world
)HELP";

// The description, from "Writes the level as a map" to the sentence on refused levels, is the same
// as in kToTmxHelp and names both commands, so the two copies have to be edited together. The
// options differ on purpose: the formats have shorter names here, csv means a list of numbers
// inside the JSON, and the option column is one space wider because FILE.json is one letter longer
// than FILE.tmx. Details left short here, such as the world's layout, are told in full in the
// other text.
constexpr std::string_view kToJsonHelp =
    R"HELP(Usage: tavro-level to-json NAME.RAW... [-o FILE.json] [--encoding FORMAT]
                              [--tileset FILE.tsx] [--world FILE.world]
                              [--columns N] [--sort natural|given]

Writes the level as a map of the Tiled map editor, in its XML format (TMX,
to-tmx) or its JSON format (to-json): a 20 x 22 orthogonal map of 8 x 8 tiles
with one tile layer, "level", in which tile number N is bloc code N (an empty
cell, code 0, has no tile), and an object layer "starts" with five tile
objects named mok, ghost_a, ghost_b, ghost_c and ghost_d, each its marker's
sprite on its start cell, as the editor draws it, so that the five starts
stand apart in Tiled and in tmxrasterizer. The tile set's picture, the 23
tiles in the grid's colours and then the five markers' sprites in theirs
(tiles 23 to 27, of type "start marker"), on a transparent background, is
written beside the map as FILE-tiles.png.

Each tile carries its bloc code as the integer property "code" and its kind
as its type (class): wall, wall end, double wall, crossing, dot or power dot;
Tiled numbers the tiles from 0, so tile 0 is code 1. The markers' tiles have
no code.

A map holds only what it gives back exactly: cells of codes 0..23 and start
bytes that are multiples of 12. Any other level is refused with exit status
2, and nothing is written: neither the map nor the tile set's picture.

Options:
  -o, --output FILE.json  the map to write (default: NAME.json beside
                          NAME.RAW; a directory with several files)
  --encoding FORMAT       the tile layer's format: csv (the default, a list
                          of numbers), base64, zlib, gzip or zstd
  --tileset FILE.tsx      the shared tile set to write and refer to
  --world FILE.world      also write a Tiled world of the maps
  --columns N             the world's maps N to a row, 1 to 64
  --sort natural|given    the levels in natural order (the default), or as
                          given
  -h, --help              show this help

Example:
  tavro-level to-json LEVEL1.RAW -o maps/level1.json
)HELP";

// The two accepted tile set sizes are the 23 codes alone and the same with five markers, 23 + 5 =
// 28. Starts may lie right of the grid, which is 20 x 8 = 160 pixels wide: a point at x = 165 lies
// in column 165 / 8 + 1 = 21. Column 22 is the last because a start is kept in one byte at 12 to a
// cell: 21 x 12 = 252 still fits, 22 x 12 = 264 does not. The 4 MiB limit is 4 x 1024 x 1024 bytes
// and is separate from kInputLimit, the larger one for standard input.
constexpr std::string_view kFromTmxHelp =
    R"HELP(Usage: tavro-level from-tmx FILE.tmx [-o NAME.RAW] [--export]

Writes the binary level file, 450 bytes, of a Tiled map, as the editor saves
it: from-tmx reads the TMX format, from-json Tiled's JSON format. The map must
be what to-tmx or to-json writes, edited in Tiled or not: 20 x 22 orthogonal
tiles of 8 x 8 pixels, one tile set of 28 tiles (or the 23 of older maps,
without the markers), one tile layer in any of Tiled's formats (CSV, base64,
base64 with zlib, gzip or zstd) with no flipped or rotated tiles, and the
object layer "starts" holding exactly the five starts, mok, ghost_a, ghost_b,
ghost_c and ghost_d, as tile objects or, as older maps hold them, points; no
other layer. A tile object stands for the cell under its middle, a point for
the cell it lies in, columns 1..22 and rows 1..22 (columns 21 and 22 are right
of the grid). Any other map is refused with exit status 2, saying why, and
nothing is written.

The tile set may be kept in the map or in a file of its own, named relative to
the map: TSX (NAME.tsx) or Tiled's JSON (NAME.tsj or NAME.json). Its first
tile number may be any, and the map may hold more tile sets as long as they
are empty.

A map is read within bounds, whoever made it. It must be an ordinary file: a
pipe, a device or a directory is refused at once as access denied (error 5),
and so is a level file that is none. It is read up to 4 MiB (4194304 bytes);
a larger one is refused as "larger than 4194304 bytes, not a level map", and
so is a tile set file.

Options:
  -o, --output NAME.RAW  the level file to write (default: FILE.RAW beside
                         FILE.tmx)
  --export               also write NAME.LEV beside NAME.RAW, as export does
  -h, --help             show this help

Example:
  tavro-level from-tmx maps/level1.tmx -o LEVEL1.RAW
)HELP";

// Shares its description with kFromTmxHelp word for word, including the tile set rules and the
// size limit, so a change to what a map may hold goes into both. Its own parts are the sentence on
// the two accepted extensions and the default output: level1.json and level1.tmj both give
// level1.RAW beside them, so two such maps in one folder lead to the same file unless -o tells
// them apart.
constexpr std::string_view kFromJsonHelp =
    R"HELP(Usage: tavro-level from-json FILE.json [-o NAME.RAW] [--export]

Writes the binary level file, 450 bytes, of a Tiled map, as the editor saves
it: from-tmx reads the TMX format, from-json Tiled's JSON format. The map must
be what to-tmx or to-json writes, edited in Tiled or not: 20 x 22 orthogonal
tiles of 8 x 8 pixels, one tile set of 28 tiles (or the 23 of older maps,
without the markers), one tile layer in any of Tiled's formats (CSV, base64,
base64 with zlib, gzip or zstd) with no flipped or rotated tiles, and the
object layer "starts" holding exactly the five starts, mok, ghost_a, ghost_b,
ghost_c and ghost_d, as tile objects or, as older maps hold them, points; no
other layer. A tile object stands for the cell under its middle, a point for
the cell it lies in, columns 1..22 and rows 1..22 (columns 21 and 22 are right
of the grid). Any other map is refused with exit status 2, saying why, and
nothing is written.

The tile set may be kept in the map or in a file of its own, named relative to
the map: TSX (NAME.tsx) or Tiled's JSON (NAME.tsj or NAME.json). Its first
tile number may be any, and the map may hold more tile sets as long as they
are empty.

A map is read within bounds, whoever made it. It must be an ordinary file: a
pipe, a device or a directory is refused at once as access denied (error 5),
and so is a level file that is none. It is read up to 4 MiB (4194304 bytes);
a larger one is refused as "larger than 4194304 bytes, not a level map", and
so is a tile set file.

from-json reads maps named FILE.json or FILE.tmj.

Options:
  -o, --output NAME.RAW  the level file to write (default: FILE.RAW beside
                         FILE.json or FILE.tmj)
  --export               also write NAME.LEV beside NAME.RAW, as export does
  -h, --help             show this help

Example:
  tavro-level from-json maps/level1.json -o LEVEL1.RAW
)HELP";

// The signs are UTF-8 and three bytes each, so the table's columns have to be lined up by
// characters, not bytes, and the source has to stay UTF-8 for them to print. Hexadecimal begins at
// 18 because that is 24, the first code without a tile; code 200 shows as C8. The start bytes are
// printed because a cell alone does not give them back: 108,204 is the corner of cell 108 / 12 + 1
// = 10, 204 / 12 + 1 = 18, but 110,204 lies on the same cell, and without its bytes it would
// return as 108,204.
constexpr std::string_view kTextHelp = R"HELP(Usage: tavro-level text NAME.RAW [-o FILE.txt]

Shows the level as text (on standard output unless -o names a file), in the
notation below, which from-text reads back to the same 450 bytes for every
level, whatever its cells and start bytes hold.

Two comment lines come first; from-text leaves out every line that is blank
or starts with "#", and a byte order mark at the very start. Then come the 22
rows, each its number, a space, "|", the 20 cells of two characters each, and
"|". A cell's first character is its sign; the second is "─" or "═" where a
wall goes on to the right, else a space:
  "  " 0 empty       ". " 11 dot          "o " 16 power dot
  "│ " 1  "──" 2  "└─" 3  "┘ " 4  "┌─" 5  "┐ " 6     solid walls
  "├─" 7  "┤ " 8  "┬─" 9  "┴─" 10  "┼─" 23           T-pieces, crossing
  "╵ " 12  "╴ " 13  "╶─" 14  "╷ " 15                 wall ends
  "║ " 17  "══" 18  "╚═" 19  "╝ " 20  "╔═" 21  "╗ " 22  double walls
  two hexadecimal digits, 18 to FF: codes 24..255, which have no tile

Then one line for each start marker, in the order mok, ghost_a, ghost_b,
ghost_c, ghost_d: its name, the cell its start lies on, and its two start
bytes, as in "mok 10,18 bytes 108,204". A line that leaves out "bytes BX,BY"
puts the start on the corner of the cell given; with the bytes, the cell must
be the one they lie on. Lines ending in CR LF are read as well.

To make git diff and git log -p show level changes as text, put
"*.RAW diff=tavro" in .gitattributes and run
  git config diff.tavro.textconv "tavro-level text"
  git config diff.tavro.binary true

Options:
  -o, --output FILE.txt  the file to write (default: standard output)
  -h, --help             show this help

Example:
  tavro-level text LEVEL1.RAW | less
)HELP";

// The notation itself is described in kTextHelp alone, and this text relies on it, so a new sign
// or line form is documented there. Reading has to accept whatever text writes, as the promise of
// the same 450 bytes rests on the pair: 20 x 22 = 440 cells and 5 x 2 = 10 start bytes. By the
// default name, LEVEL1.txt leads back to LEVEL1.RAW in the same folder; -o keeps the result apart
// from a level already there.
constexpr std::string_view kFromTextHelp =
    R"HELP(Usage: tavro-level from-text FILE.txt [-o NAME.RAW]

Writes the binary level file of a level's text (default: FILE.RAW beside
FILE.txt). Text with a mistake is refused with exit status 2 and
"FILE:LINE:COLUMN: reason", and nothing is written.

Options:
  -o, --output NAME.RAW  the level file to write (default: FILE.RAW beside
                         FILE.txt; "-" for standard output)
  -h, --help             show this help

Example:
  tavro-level from-text LEVEL1.txt -o LEVEL1.RAW
)HELP";

// Status 1 means "different" and not failure, so a script that stops at the first nonzero status
// has to allow for it; trouble is 2. Starts are compared by their bytes, not their cells, so a
// line can show the same cell twice: moving the Mok from bytes 108,204 to 110,204 gives "mok:
// 10,18 -> 10,18 (bytes 108,204 -> 110,204)". The label options help where file names say little,
// as with the temporary files git hands to an external diff.
constexpr std::string_view kDiffHelp =
    R"HELP(Usage: tavro-level diff A.RAW B.RAW [--png FILE.png] [--scale N]
                         [--label-before TEXT] [--label-after TEXT]

Lists what differs from level A to level B: each changed cell, in reading
order, as "X,Y: OLD (meaning) -> NEW (meaning)", then each start marker whose
bytes changed, as "mok: X,Y -> X,Y (bytes BX,BY -> BX,BY)".

Options:
  --png FILE.png  also draw the two levels side by side, every changed cell
                  and both cells of every moved start outlined, the file
                  names on top
  --scale N       make each pixel of the picture N x N pixels, N from 1 to 16
                  (default 1)
  --label-before TEXT  write TEXT over level A in the picture instead of
                  its file name, as diff(1)'s --label does
  --label-after TEXT   the same over level B
  -h, --help      show this help

Exit status: 0 the same, 1 different, 2 trouble, as diff(1).

Example:
  tavro-level diff old/LEVEL1.RAW LEVEL1.RAW --png change.png
)HELP";

// The \xNN in the text prints as typed only because the literal is raw; an ordinary one would take
// \x as the start of an escape and fail to compile. The printed places follow from the order and
// the columns: with the default of 4, the seventh level lies at 3,2, third in the second row.
// Natural order is the default because a comparison by bytes would put LEVEL10.RAW before
// LEVEL2.RAW, "1" being less than "2". The places move to standard error when the picture takes
// standard output, as they would otherwise be mixed into the PNG.
constexpr std::string_view kSheetHelp =
    R"HELP(Usage: tavro-level sheet NAME.RAW... -o FILE.png [--columns N] [--scale N]
                            [--aspect] [--screen] [--no-findings]
                            [--sort natural|given]

Draws the levels in one PNG picture, row by row, each in a thin grey frame
with a label under it: its file name (bytes that are no UTF-8, and control
characters, written as \xNN), its pellets and the number of check's findings.
Every finding with a cell is outlined on it in the colour of its kind, none of
them a colour of the editor's palette, and a legend at the foot names the
kinds met; a finding about the whole level is written under the label. Once
the picture is written, it prints on standard output where each level lies:
"X,Y: NAME.RAW", X the column and Y the row, counted from 1,1 at the top left
as check counts cells (on standard error when the picture goes to standard
output). Every level is read before anything is written: each that cannot be
is named on standard error, and then nothing is written, nor printed on
standard output.

The levels are taken in natural order: runs of digits compare as numbers,
so that LEVEL2.RAW comes before LEVEL10.RAW; where the numbers are equal,
fewer leading zeros come first; anything else compares byte by byte.

Options:
  -o, --output FILE.png  the picture to write (needed; "-" for standard
                         output)
  --columns N            levels in a row, 1 to 64 (default 4)
  --scale N              make each pixel N x N pixels, N from 1 to 16
  --aspect               the 4:3 shape of the PC's screen
  --screen               the editor's whole picture, as render draws it,
                         instead of the level's own area (the grid, and the
                         columns right of it where a start lies)
  --no-findings          no marks, no findings counted, no legend
  --sort natural|given   natural order (the default), or the order given
  -h, --help             show this help

Example:
  tavro-level sheet levels/*.RAW -o wall.png --columns 5
)HELP";

// Names are replaced byte by byte, not letter by letter: an "é" in UTF-8 is two bytes and becomes
// "__", and different names may so become equal, which is why repeats are numbered. The map is the
// one file a level may lack, since to-tmx refuses codes above 23 and start bytes that are not
// multiples of 12; such a level still has its picture, RAW and LEV. How the marks look is told in
// kSheetHelp, to which this text refers.
constexpr std::string_view kGalleryHelp =
    R"HELP(Usage: tavro-level gallery NAME.RAW... -o DIR [--sort natural|given]
                              [--title TEXT]

Writes a static page of the levels, DIR/index.html, and in DIR/levels/ for
each level its picture with check's findings marked as sheet marks them
(NAME.png), its level file and assembler source as the editor saves them
(NAME.RAW, NAME.LEV), and a Tiled map (NAME.tmx) where a map can hold the
level, the maps sharing the tile set tavro.tsx. The page gives each level's
name, pellets and findings in text, and links to its files; under the
page's title, a summary links to each level with findings. It is one folder
with relative links that reads without a network or scripts, from a phone's
screen to a wide one; the same levels give the same bytes. A level's files are
named after its file, in letters, digits, ".", "-" and "_" (any other byte as
"_"; a second level of the same name is numbered). Prints the page's name.
Every level is read before anything is written: each that cannot be is named
on standard error, as sheet names them, and then nothing is written. The
gallery is made beside DIR and put in its place whole, or not at all; DIR may
be new, empty or an earlier gallery, which the new one replaces.

Options:
  -o, --output DIR       the folder to write (needed; made if missing)
  --sort natural|given   the levels in natural order (the default; see
                         tavro-level sheet --help), or as given
  --title TEXT           the page's title and heading (default: the number
                         of levels, "12 levels")
  -h, --help             show this help

Example:
  tavro-level gallery levels/*.RAW -o site/ --title "The Mok's mazes"
)HELP";

// Needed because kToolHelp sits in the unnamed namespace and cannot be named from other files. The
// view points at a string literal, which lasts as long as the program, so callers may keep it
// without copying.
std::string_view ToolHelp() { return kToolHelp; }

// Adjacent literals are joined at compile time, so TAVRO_VERSION has to be a macro that expands to
// a quoted string; a bare number would not compile. The space before it matters as well: written
// directly after the closing quote, the name would be read as a literal suffix and not be expanded
// as a macro.
std::string_view VersionText() { return "tavro-level (Tavro) " TAVRO_VERSION "\n"; }

}  // namespace tavro::level_tool
