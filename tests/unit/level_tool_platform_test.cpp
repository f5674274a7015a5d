// The platform under tavro-level: the editor's fatal errors come back to the tool as
// FatalExit, and become the tool's messages.

#include <gtest/gtest.h>

#include "platform/fatal.h"
#include "platform/platform.h"
#include "support/fake_platform.h"
#include "tool/common/tool_platform.h"

namespace tavro {
namespace {

using level_tool::FatalExit;
using level_tool::FatalMessage;
using level_tool::ToolPlatform;

TEST(LevelToolPlatform, AFatalErrorComesBackWithItsNumberAndLine) {
  testing::FakePlatform fake;
  {
    ToolPlatform platform;
    EXPECT_NE(Buffer, nullptr);
    try {
      RunError(100);
      ADD_FAILURE() << "RunError came back";
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.status, 100);
      EXPECT_TRUE(e.line.starts_with("Runtime error 100 at ")) << e.line;
    }
    EXPECT_EQ(fake.stdout_bytes, "");  // the editor's line is not printed
  }
  EXPECT_EQ(InstalledPlatform().process, &fake);  // and the platform before comes back
  EXPECT_EQ(Buffer, nullptr);
}

TEST(LevelToolPlatform, Messages) {
  struct Case {
    int status;
    std::string file;
    std::string message;
  };
  const std::string line = "Runtime error 215 at 0009:0041.\n";
  const Case cases[] = {
      {2, "L.RAW", "L.RAW: file not found (error 2)"},
      {3, "out/L.LEV", "out/L.LEV: path not found (error 3)"},
      {4, "L.RAW", "L.RAW: too many open files (error 4)"},
      {5, "L.LEV", "L.LEV: access denied (error 5)"},
      {100, "L.RAW", "L.RAW: file too short (error 100)"},
      {101, "L.LEV", "L.LEV: disk full (error 101)"},
      {150, "L.LEV", "L.LEV: read-only file system (error 150)"},
      {152, "L.RAW", "L.RAW: device not ready (error 152)"},
      {162, "L.RAW", "L.RAW: input/output error (error 162)"},
      {103, "L.RAW", "L.RAW: file error (error 103)"},
      {2, "", "file not found (error 2)"},
      // Failures of the program itself say where they were found, whatever the file.
      {201, "L.RAW", "internal error: value out of range (error 201 at 0009:0041)"},
      {203, "", "out of memory (error 203 at 0009:0041)"},
      {215, "L.RAW", "internal error: arithmetic overflow (error 215 at 0009:0041)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FatalMessage({c.status, line}, c.file), c.message);
}

}  // namespace
}  // namespace tavro
