/*
 * Storage for the level model; its variables start out zero or empty.
 */
#include "level/level.h"

namespace tavro {

Grid Level;
std::uint8_t MokX, MokY, GaX, GaY, GbX, GbY, GcX, GcY, GdX, GdY;
std::uint16_t Edit_X, Edit_Y;
std::uint8_t Current;
bool Quit;
std::string StrFile1, StrFile2;
std::uint16_t I, J;

}  // namespace tavro
