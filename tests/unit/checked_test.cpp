/*
 * Runs a table of small calculations at the edges of their ranges and checks either the result or
 * the fatal error. Each row is computed inside ExitStatusOf, which hands back the error number as
 * an exit status, or nothing when the calculation finishes. Arithmetic that overflows is expected
 * to give 215, and a value outside its allowed range 201.
 */
#include "platform/checked.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/fake_platform.h"

namespace tavro {
namespace {

using testing::FakePlatform;

// The computation is stored as a function so that it runs under the fake platform and not while
// the table is built.
struct Case {
  const char* what;
  std::function<long()> compute;
  long value;  // the result when error is 0
  int error;   // the fatal error number expected, or 0
};

TEST(CheckedArithmetic, ResultsAndFatalErrors) {
  // Limits are tried from both sides: 204 * 320 = 65280 fits in 16 bits, while 205 * 320 = 65600
  // exceeds 65535.
  const Case cases[] = {
      {"sum that fits", [] { return Add16(65534, 1); }, 65535, 0},
      {"sum one past", [] { return Add16(65535, 1); }, 0, 215},
      {"difference to zero", [] { return Sub16(1, 1); }, 0, 0},
      {"borrow", [] { return Sub16(0, 1); }, 0, 215},
      {"product that fits", [] { return Mul16(204, 320); }, 65280, 0},
      {"product one row more", [] { return Mul16(205, 320); }, 0, 215},
      {"signed sum at the top", [] { return AddSigned16(32766, 1); }, 32767, 0},
      {"signed overflow", [] { return AddSigned16(32767, 1); }, 0, 215},
      {"signed underflow", [] { return AddSigned16(-32768, -1); }, 0, 215},
      {"signed step below zero", [] { return AddSigned16(0, -1); }, -1, 0},
      {"range low edge", [] { return RangeCheck(1, 1, 20); }, 1, 0},
      {"range high edge", [] { return RangeCheck(20, 1, 20); }, 20, 0},
      {"range below", [] { return RangeCheck(0, 1, 20); }, 0, 201},
      {"range above", [] { return RangeCheck(21, 1, 20); }, 0, 201},
      {"byte 255", [] { return ToByte(255); }, 255, 0},
      {"byte 256", [] { return ToByte(256); }, 0, 201},
      {"byte -1", [] { return ToByte(-1); }, 0, 201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform;
    // Matches no expected value, so a result that was not stored cannot pass.
    long result = -99999;
    const auto status = platform.ExitStatusOf([&] { result = c.compute(); });
    if (c.error == 0) {
      EXPECT_FALSE(status.has_value());
      EXPECT_EQ(result, c.value);
      EXPECT_EQ(platform.stdout_bytes, "");
    } else {
      EXPECT_EQ(status, c.error);
      // 18 characters cover "Runtime error 215 " with its closing space; the address after it is
      // not compared.
      EXPECT_EQ(platform.stdout_bytes.substr(0, 18),
                "Runtime error " + std::to_string(c.error) + " ");
    }
  }
}

}  // namespace
}  // namespace tavro
