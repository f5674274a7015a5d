#pragma once
// Checked arithmetic, as the program's compiler checks it: an unsigned 16-bit result that
// does not fit (an overflow, or a borrow below 0) is fatal error 215, a value outside the
// range of what receives it is fatal error 201. The error line names the caller's line.

#include <cstdint>
#include <source_location>

namespace tavro {

using Where = std::source_location;

std::uint16_t Add16(std::uint32_t a, std::uint32_t b, Where where = Where::current());
std::uint16_t Sub16(std::uint32_t a, std::uint32_t b, Where where = Where::current());
std::uint16_t Mul16(std::uint32_t a, std::uint32_t b, Where where = Where::current());
// Signed 16-bit sum, 215 outside -32768..32767.
std::int16_t AddSigned16(std::int32_t a, std::int32_t b, Where where = Where::current());
// v itself when lo <= v <= hi, else fatal error 201.
long RangeCheck(long v, long lo, long hi, Where where = Where::current());
// v as a byte, fatal error 201 outside 0..255.
std::uint8_t ToByte(long v, Where where = Where::current());

}  // namespace tavro
