// Failures the sysop must hear of leave their line: a full disk at any file operation of a save
// is logged with the very report the caller saw, then the end with exit code 2.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "creator/creator.h"
#include "editor/editor.h"
#include "outside/barter/barter.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "tests/log/logged_run.h"

namespace dwx::log_test {
namespace {

TEST(FailureLines, AFullDiskAtAnyOperationOfASaveIsLoggedWordForWord) {
  struct Case {
    const char* program;
    hangup_test::Entry entry;
    const char* keys;
  } cases[] = {
      {"chargen", RunChargen, "nJane\rs"},
      {"barter", RunBarter, "G W1\r Q\rL"},
      {"dwxedit", RunDwxedit, "SECRET\rEWyatt\rSQ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    long operations = 0;
    {
      testing::TempDir dir;
      hangup_test::WriteGameDir(dir.path());
      const long before = file_faults::OperationCount();
      ASSERT_EQ(RunLogged(dir.path(), c.entry, c.keys, c.program).code, kExitNormal);
      operations = file_faults::OperationCount() - before;
    }
    for (long k = 1; k <= operations; ++k) {
      SCOPED_TRACE("operation " + std::to_string(k));
      testing::TempDir dir;
      hangup_test::WriteGameDir(dir.path());
      file_faults::FailOperation(k, ENOSPC);
      const LoggedResult r = RunLogged(dir.path(), c.entry, c.keys, c.program);
      file_faults::FailOperation(0);
      ASSERT_EQ(r.code, kExitIoError);
      const size_t at = r.output.find("I/O error: cannot ");
      ASSERT_NE(at, std::string::npos);
      const std::string report = r.output.substr(at, r.output.find("\r\n", at) - at);
      EXPECT_NE(report.find("No space left on device"), std::string::npos) << report;
      ASSERT_GE(r.lines.size(), 3u);
      const std::string who = std::string(c.program) + "[7]";
      const std::string tail = r.lines.back();
      EXPECT_TRUE(r.lines[r.lines.size() - 2].ends_with(": " + report)) << r.lines[r.lines.size() - 2];
      EXPECT_TRUE(tail.starts_with(who) && tail.ends_with(": end: exit code 2 (I/O error)")) << tail;
      for (size_t i = 0; i + 2 < r.lines.size(); ++i) {
        EXPECT_EQ(r.lines[i].find("I/O error"), std::string::npos) << r.lines[i];
      }
    }
  }
}

}  // namespace
}  // namespace dwx::log_test
