// A sysop's command's start: DWX.CFG read or refused before the command's own work.

#include "sysop/sysop_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "platform/event_log.h"
#include "platform/exit.h"
#include "testing/game_config.h"
#include "testing/log_lines.h"
#include "testing/manual_clock.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::TempDir;

const SysopCommand kCommand = {"dwxtest", "Usage: dwxtest\n"};

TEST(SysopCommand, DwxCfgIsReadOrRefusedBeforeTheCommandRuns) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> make;
    bool config_optional;
    int code;  // the body returns 5 when it runs
    const char* log_line;
  };
  const Case cases[] = {
      {"a DWX.CFG",
       [](const TempDir& d) { testing::WriteConfigFile(d.path(), testing::GameConfig()); }, false,
       5, nullptr},
      {"none", [](const TempDir&) {}, false, kExitAttention, "no DWX.CFG in "},
      {"none, not needed", [](const TempDir&) {}, true, 5, nullptr},
      {"a short one", [](const TempDir& d) { testing::WriteFile(d / "DWX.CFG", "short"); }, true,
       kExitIoError, "I/O error: cannot read "},
      {"a named pipe",
       [](const TempDir& d) { ASSERT_EQ(mkfifo((d / "DWX.CFG").c_str(), 0600), 0); }, true,
       kExitIoError, "I/O error: cannot open "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir);
    testing::ManualClock clock;
    EventLog log(clock, "dwxtest", 1, dir.path());
    bool ran = false;
    EXPECT_EQ(RunSysopCommand(
                  kCommand, dir.path(), clock, log,
                  [&](SysopRun& run) {
                    ran = true;
                    EXPECT_EQ(run.has_config, std::string(c.what) != "none, not needed");
                    return 5;
                  },
                  c.config_optional),
              c.code);
    EXPECT_EQ(ran, c.code == 5);
    const auto lines = testing::UnstampedLogLines(testing::ReadFile(dir / "DWX.LOG"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "dwxtest[1]: start");
    if (c.log_line) {
      EXPECT_TRUE(lines[1].starts_with(std::string("dwxtest[1]: ") + c.log_line)) << lines[1];
    }
  }
}

}  // namespace
}  // namespace dwx
