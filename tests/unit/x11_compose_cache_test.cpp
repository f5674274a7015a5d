/*
 * Checks which compose cache folder ComposeCacheFolder picks from the environment, and when it
 * picks none. Each row's result is compared with the expected path, and a chosen folder must exist
 * with mode 0700. The rows share one temporary folder, so they use separate home names, which lets
 * the last loop prove that declined homes were never created.
 */
#include "host/x11/x11_compose_cache.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/environment.h"
#include "support/host_files.h"
#include "support/run_process.h"

namespace tavro {
namespace {

using testing::ModeOf;
using testing::TempDir;
using testing::WriteBytes;

TEST(ComposeCache, TheFolderFollowsTheEnvironmentAndTheUsersChoice) {
  TempDir dir;
  std::filesystem::create_directories(dir / "own/.compose-cache");
  // A plain file used as the cache home makes creating a folder beneath it fail whatever the
  // user's permissions.
  WriteBytes(dir / "a-file", "");
  struct Case {
    const char* what;
    testing::Environment env;
    bool xlib_caches;
    std::string folder;    // empty: none
    // Defaults to true so that only the row without a server has to spell it out.
    bool x_server = true;  // DISPLAY names one
  };
  const Case cases[] = {
      {"cache home",
       {{"XDG_CACHE_HOME", dir / "cache"}, {"HOME", dir / "h1"}},
       true,
       dir / "cache/tavro/compose"},
      {"home", {{"HOME", dir / "h2"}}, true, dir / "h2/.cache/tavro/compose"},
      {"a relative cache home is ignored",
       {{"XDG_CACHE_HOME", "rel"}, {"HOME", dir / "h3"}},
       true,
       dir / "h3/.cache/tavro/compose"},
      {"the user named a folder", {{"XCOMPOSECACHE", dir / "x"}, {"HOME", dir / "h4"}}, true, ""},
      {"the user named none", {{"XCOMPOSECACHE", ""}, {"HOME", dir / "h5"}}, true, ""},
      {"the user keeps Xlib's own folder", {{"HOME", dir / "own"}}, true, ""},
      {"Xlib keeps no cache for this process", {{"HOME", dir / "h6"}}, false, ""},
      {"no home at all", {}, true, ""},
      {"no X server", {{"HOME", dir / "h7"}}, true, "", false},
      {"the folder cannot be made", {{"XDG_CACHE_HOME", dir / "a-file"}}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The table is const, so DISPLAY goes into a copy.
    testing::Environment env = c.env;
    if (c.x_server) env["DISPLAY"] = ":1";
    const auto folder = ComposeCacheFolder(testing::LookupIn(env), c.xlib_caches);
    // No folder becomes an empty string here, matching the rows that expect none.
    EXPECT_EQ(folder.value_or(""), c.folder);
    if (!c.folder.empty()) {
      EXPECT_TRUE(std::filesystem::is_directory(c.folder));
      // Xlib uses a cache folder only when it is the user's and nobody else may write to it.
      EXPECT_EQ(ModeOf(c.folder) & 0777, 0700u);
    }
  }
  // Where no cache is used, nothing is made.
  for (const char* home : {"h4", "h5", "h6", "h7"})
    EXPECT_FALSE(std::filesystem::exists(dir / home)) << home;
}

}  // namespace
}  // namespace tavro
