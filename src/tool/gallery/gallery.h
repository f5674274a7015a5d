#pragma once
// A level set as a static page: DIR/index.html with each level's picture (its findings
// marked), its name, counts and findings in text, and links to its level file, its assembler
// source and a Tiled map, all in DIR/levels/. One self-contained folder with relative links:
// no network and no script, and the same bytes for the same levels.

#include <string>

#include "tool/command_run.h"

namespace tavro::level_tool {

// Every level is read before anything is written: each that cannot be is named, and the
// status is 2 with nothing written.
int Gallery(const Run& run);

// The page's name for a level file: the file's own name without ".RAW", in letters, digits,
// '.', '-' and '_' only, any other byte as '_', and not starting with '.'; "level" for none.
std::string GalleryStem(const std::string& file);

}  // namespace tavro::level_tool
