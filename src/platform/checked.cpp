#include "platform/checked.h"

#include "platform/fatal.h"

namespace tavro {

namespace {
std::uint16_t Fit16(std::uint64_t v, Where where) {
  if (v > 0xFFFF) RunError(kErrorArithmeticOverflow, where);
  return static_cast<std::uint16_t>(v);
}
}  // namespace

std::uint16_t Add16(std::uint32_t a, std::uint32_t b, Where where) {
  return Fit16(std::uint64_t{a} + b, where);
}

std::uint16_t Sub16(std::uint32_t a, std::uint32_t b, Where where) {
  if (a < b) RunError(kErrorArithmeticOverflow, where);
  return Fit16(a - b, where);
}

std::uint16_t Mul16(std::uint32_t a, std::uint32_t b, Where where) {
  return Fit16(std::uint64_t{a} * b, where);
}

std::int16_t AddSigned16(std::int32_t a, std::int32_t b, Where where) {
  const std::int64_t sum = std::int64_t{a} + b;
  if (sum < -32768 || sum > 32767) RunError(kErrorArithmeticOverflow, where);
  return static_cast<std::int16_t>(sum);
}

long RangeCheck(long v, long lo, long hi, Where where) {
  if (v < lo || v > hi) RunError(kErrorRangeCheck, where);
  return v;
}

std::uint8_t ToByte(long v, Where where) {
  return static_cast<std::uint8_t>(RangeCheck(v, 0, 255, where));
}

}  // namespace tavro
