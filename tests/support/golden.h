#pragma once
// Golden files: what a test got, held against the file that says what it should be. When the
// two differ, what the test got is written beside the golden file as NAME-actual.EXT, and the
// failure says where, so that the difference can be looked at (or, once it is right, copied
// over the golden file). A match removes an -actual file left by an earlier failure.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/host_files.h"

namespace tavro::testing {

// tests/data/levels/varied.LEV gives tests/data/levels/varied-actual.LEV.
inline std::string ActualPathOf(const std::string& golden) {
  const std::filesystem::path path(golden);
  return (path.parent_path() / (path.stem().string() + "-actual" + path.extension().string()))
      .string();
}

// The golden file matched: any -actual file beside it is stale.
inline void ForgetActual(const std::string& golden) {
  std::error_code ignored;
  std::filesystem::remove(ActualPathOf(golden), ignored);
}

// Keeps what the test got beside the golden file and says where.
inline std::string KeepActual(const std::string& golden, const std::string& got) {
  const std::string actual = ActualPathOf(golden);
  WriteBytes(actual, got);
  return "what the test got differs from " + golden + "; it is in " + actual;
}

// For EXPECT_TRUE: `got` is byte for byte the golden file.
inline ::testing::AssertionResult MatchesGolden(const std::optional<std::string>& got,
                                                const std::string& golden) {
  if (!got) return ::testing::AssertionFailure() << "there is nothing to hold against " << golden;
  const std::optional<std::string> expected = ReadBytes(golden);
  if (expected == got) {
    ForgetActual(golden);
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << KeepActual(golden, *got);
}

}  // namespace tavro::testing
