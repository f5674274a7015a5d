#pragma once
// Checked arithmetic, as it was checked on DOS: an unsigned 16-bit result that
// does not fit (an overflow, or a borrow below 0) is fatal error 215, a value outside the
// range of what receives it is fatal error 201. The error line names the caller's line.
//
// The checks are inline, since drawing makes them for every pixel; only a failure leaves
// the caller.

#include <cstdint>
#include <source_location>

namespace tavro {

using Where = std::source_location;

// The fatal errors of the checks below.
[[noreturn]] void OverflowError(Where where);  // 215
[[noreturn]] void RangeError(Where where);     // 201

// v as an unsigned 16-bit result, 215 when it does not fit.
inline std::uint16_t Fit16(std::uint64_t v, Where where) {
  if (v > 0xFFFF) [[unlikely]]
    OverflowError(where);
  return static_cast<std::uint16_t>(v);
}

inline std::uint16_t Add16(std::uint32_t a, std::uint32_t b, Where where = Where::current()) {
  return Fit16(std::uint64_t{a} + b, where);
}

inline std::uint16_t Sub16(std::uint32_t a, std::uint32_t b, Where where = Where::current()) {
  if (a < b) [[unlikely]]
    OverflowError(where);
  return Fit16(a - b, where);
}

inline std::uint16_t Mul16(std::uint32_t a, std::uint32_t b, Where where = Where::current()) {
  return Fit16(std::uint64_t{a} * b, where);
}

// Signed 16-bit sum, 215 outside -32768..32767.
inline std::int16_t AddSigned16(std::int32_t a, std::int32_t b, Where where = Where::current()) {
  const std::int64_t sum = std::int64_t{a} + b;
  if (sum < -32768 || sum > 32767) [[unlikely]]
    OverflowError(where);
  return static_cast<std::int16_t>(sum);
}

// v itself when lo <= v <= hi, else fatal error 201.
inline long RangeCheck(long v, long lo, long hi, Where where = Where::current()) {
  if (v < lo || v > hi) [[unlikely]]
    RangeError(where);
  return v;
}

// v as a byte, fatal error 201 outside 0..255.
inline std::uint8_t ToByte(long v, Where where = Where::current()) {
  return static_cast<std::uint8_t>(RangeCheck(v, 0, 255, where));
}

}  // namespace tavro
