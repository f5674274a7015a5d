#pragma once
// The fatal run-time error: the program's only failure path. It prints
//   Runtime error NNN at XXXX:YYYY.
// on standard output (NNN the error number, XXXX the number of the source file that
// detected the failure, YYYY its line, both in hexadecimal) and exits with NNN as status.
// Nothing is cleaned up, restored or saved first.

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace tavro {

// Error numbers that do not come from a file operation.
inline constexpr std::uint16_t kErrorRangeCheck = 201;
inline constexpr std::uint16_t kErrorHeapOverflow = 203;
inline constexpr std::uint16_t kErrorArithmeticOverflow = 215;
// The host has no display for the editor's window (no X server, no video driver).
inline constexpr std::uint16_t kErrorNoDisplay = 240;
// The display went away under the open window (the X server ended).
inline constexpr std::uint16_t kErrorDisplayLost = 241;

[[noreturn]] void RunError(std::uint16_t code,
                           std::source_location where = std::source_location::current());

// The line RunError prints, newline included.
std::string FatalErrorLine(std::uint16_t code, std::source_location where);

// The number that stands for a source file in the error line: its place in the list of the
// program's source files, counted from 1; 0 for a file that is not listed.
std::uint16_t SourceFileNumber(std::string_view path);

}  // namespace tavro
