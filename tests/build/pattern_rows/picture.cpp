// A picture whose rows are ROW_1 (the first) and ROW_2 (the rest), seven of them with
// SEVEN_ROWS; the build check compiles it with good and bad rows.
#include "render/pattern.h"

#ifndef ROW_1
#define ROW_1 "#......#"
#endif
#ifndef ROW_2
#define ROW_2 "#.####.#"
#endif

#ifdef SEVEN_ROWS
constexpr tavro::Pattern kPicture = {ROW_1, ROW_2, ROW_2, ROW_2, ROW_2, ROW_2, ROW_2};
#else
constexpr tavro::Pattern kPicture = {ROW_1, ROW_2, ROW_2, ROW_2, ROW_2, ROW_2, ROW_2, ROW_2};
#endif
static_assert(kPicture[0][0] == '#');
