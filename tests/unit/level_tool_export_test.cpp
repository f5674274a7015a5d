// tavro-level export against the editor's own save of the same level.

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/edit_level.h"
#include "editor/program.h"
#include "level/level.h"
#include "support/fake_platform.h"
#include "support/golden.h"
#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/scoped_buffer.h"
#include "support/tool_levels.h"

namespace tavro {
namespace {

using testing::FakePlatform;
using testing::MatchesGolden;
using testing::Maze;
using testing::ReadBytes;
using testing::RunLevelTool;
using testing::ScopedBuffer;
using testing::TempDir;
using testing::WriteBytes;

const std::string kData = TAVRO_TEST_DATA_DIR;

// The assembler source file that the editor writes when it loads `raw` (L) and saves it (S).
std::string EditorSave(const std::string& raw) {
  TempDir dir;
  WriteBytes(dir / "LEVEL.RAW", raw);
  FakePlatform platform;
  ScopedBuffer buffer;
  InitialiseModel(dir / "LEVEL");
  platform.Type("lsq");
  EXPECT_EQ(platform.ExitStatusOf([] { EditLevel(); }), std::nullopt);
  EXPECT_EQ(ReadBytes(dir / "LEVEL.RAW"), raw);
  return ReadBytes(dir / "LEVEL.LEV").value_or("");
}

TEST(LevelToolExport, WritesByteForByteWhatTheEditorsSaveWrites) {
  // The maze; a level with a cell of 200, a start byte of 255 and markers off the grid; a new
  // level.
  const std::string levels[] = {Maze(), *ReadBytes(kData + "/levels/varied.RAW"),
                                std::string(440, '\x0B') + std::string(10, '\0')};
  for (const std::string& raw : levels) {
    const std::string editor = EditorSave(raw);
    ASSERT_FALSE(editor.empty());
    TempDir dir;
    WriteBytes(dir / "LEVEL.RAW", raw);
    const auto result = RunLevelTool({"export", "LEVEL.RAW"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(ReadBytes(dir / "LEVEL.LEV"), editor);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"LEVEL.LEV", "LEVEL.RAW"}));
  }
  // And the hand-written assembler source of the varied level.
  EXPECT_TRUE(MatchesGolden(EditorSave(*ReadBytes(kData + "/levels/varied.RAW")),
                            kData + "/levels/varied.LEV"));
}

TEST(LevelToolExport, ReplacesAnOldFileWholeAndKeepsItsPermissions) {
  TempDir dir;
  WriteBytes(dir / "LEVEL.RAW", *ReadBytes(kData + "/levels/varied.RAW"));
  WriteBytes(dir / "OUT.LEV", std::string(5000, 'x'));  // longer than the export
  std::filesystem::permissions(dir / "OUT.LEV", std::filesystem::perms(0640));
  const auto result = RunLevelTool({"export", "LEVEL.RAW", "-o", "OUT.LEV"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(MatchesGolden(ReadBytes(dir / "OUT.LEV"), kData + "/levels/varied.LEV"));
  EXPECT_EQ(testing::ModeOf(dir / "OUT.LEV"), 0640u);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"LEVEL.RAW", "OUT.LEV"}));
}

}  // namespace
}  // namespace tavro
