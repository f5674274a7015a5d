/*
 * Checks SessionBusFindable against a table of environments and fallback dbus-launch paths. One
 * temporary folder holds the files that the rows point at, and each row pairs its variables with a
 * launcher path and the expected answer.
 */
#include "host/session_bus.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "support/environment.h"
#include "support/host_files.h"
#include "support/run_process.h"

namespace tavro {
namespace {

using testing::TempDir;
using testing::WriteBytes;

TEST(SessionBus, ABusIsTakenAsFindableWhereverLibdbusCouldFindOne) {
  TempDir dir;
  std::filesystem::create_directories(dir / "runtime");
  // A plain empty file stands in for the bus socket, so the row for the user's bus passes on the
  // file's presence, without anything listening.
  WriteBytes(dir / "runtime/bus", "");
  std::filesystem::create_directories(dir / "bin");
  WriteBytes(dir / "bin/dbus-launch", "");
  ::chmod((dir / "bin/dbus-launch").c_str(), 0755);
  // Has the right name but gets no chmod, so a search that tested only for existence would fail
  // its row.
  std::filesystem::create_directories(dir / "not-runnable");
  WriteBytes(dir / "not-runnable/dbus-launch", "");
  const std::string launch = dir / "bin/dbus-launch";
  // Nothing creates this path, so a true result in rows using it must come from the environment.
  const std::string nowhere = dir / "none/dbus-launch";
  struct Case {
    const char* what;
    testing::Environment env;
    std::string dbus_launch;
    bool findable;
  };
  const Case cases[] = {
      {"an address", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/x"}, {"PATH", ""}}, nowhere, true},
      {"an empty address, which fails at once", {{"DBUS_SESSION_BUS_ADDRESS", ""}}, nowhere, true},
      {"the user's bus",
       {{"XDG_RUNTIME_DIR", dir / "runtime"}, {"PATH", dir / "none"}},
       nowhere,
       true},
      {"no bus in the runtime folder",
       {{"XDG_RUNTIME_DIR", dir / "bin"}, {"PATH", dir / "none"}},
       nowhere,
       false},
      {"dbus-launch where libdbus has it", {{"PATH", dir / "none"}}, launch, true},
      {"dbus-launch in PATH", {{"PATH", dir / "none:" + dir / "bin"}}, nowhere, true},
      {"a dbus-launch that cannot be run", {{"PATH", dir / "not-runnable"}}, nowhere, false},
      {"nothing anywhere", {{"PATH", dir / "none:" + dir / "runtime"}}, nowhere, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SessionBusFindable(testing::LookupIn(c.env), c.dbus_launch), c.findable);
  }
}

}  // namespace
}  // namespace tavro
