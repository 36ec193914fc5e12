// Failures and repairs the sysop must hear of leave their line: a full disk at any file
// operation of a save is logged with the very report the caller saw, then the end with exit
// code 2; a save cut short is rolled back by the next program, and a partial record dropped.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "creator/creator.h"
#include "editor/editor.h"
#include "outside/barter/barter.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "store/store.h"
#include "testing/child_process.h"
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
      EXPECT_TRUE(r.lines[r.lines.size() - 2].ends_with(": " + report))
          << r.lines[r.lines.size() - 2];
      EXPECT_TRUE(tail.starts_with(who) && tail.ends_with(": end: exit code 2 (I/O error)"))
          << tail;
      for (size_t i = 0; i + 2 < r.lines.size(); ++i) {
        EXPECT_EQ(r.lines[i].find("I/O error"), std::string::npos) << r.lines[i];
      }
    }
  }
}

// The lines of lines that begin with "repair: ", after their "<program>[pid] ...: ".
std::vector<std::string> Repairs(const std::vector<std::string>& lines) {
  std::vector<std::string> repairs;
  for (const std::string& line : lines) {
    const size_t at = line.find(": repair: ");
    if (at != std::string::npos) repairs.push_back(line.substr(at + 2));
  }
  return repairs;
}

TEST(FailureLines, ASaveCutShortIsRolledBackByTheNextProgramAndLogged) {
  long writes = 0;
  {
    testing::TempDir dir;
    hangup_test::WriteGameDir(dir.path());
    const long before = file_faults::WriteOperationCount();
    ASSERT_EQ(RunLogged(dir.path(), RunChargen, "a30\rs", "chargen").code, kExitNormal);
    writes = file_faults::WriteOperationCount() - before;
  }
  int rolled_back = 0;
  for (long k = 1; k <= writes; ++k) {
    SCOPED_TRACE("killed after write " + std::to_string(k));
    testing::TempDir dir;
    hangup_test::WriteGameDir(dir.path());
    testing::ChildProcess run([&] {
      file_faults::CrashAfter(k, file_faults::Crash::kKill);
      RunLogged(dir.path(), RunChargen, "a30\rs", "chargen");
      return 0;
    });
    ASSERT_TRUE(run.started());
    ASSERT_EQ(run.Wait(), file_faults::kCrashExit);
    std::filesystem::remove(dir / "DWX.LOG");
    const bool pending = JournalPending(dir / "G1.DAT");

    const LoggedResult next = RunLogged(dir.path(), RunChargen, "a31\rs", "chargen");
    ASSERT_EQ(next.code, kExitNormal);
    const std::vector<std::string> repairs = Repairs(next.lines);
    if (!pending) {
      EXPECT_TRUE(repairs.empty()) << repairs.front();
      continue;
    }
    // A journal left after the record was written whole is only emptied: nothing to repair.
    ASSERT_LE(repairs.size(), 1u);
    if (repairs.empty()) continue;
    rolled_back +=
        repairs[0] == "repair: G1.DAT: a record write that did not finish was rolled back";
    EXPECT_TRUE(repairs[0] ==
                    "repair: G1.DAT: a record write that did not finish was rolled back" ||
                repairs[0] == "repair: G1.DAT: an incomplete journal was discarded")
        << repairs[0];
  }
  EXPECT_GT(rolled_back, 0);
}

// A link in the journal's place (a careless copy of another game directory, say): the save is
// refused with the report that names the journal, and the link's target stays as it was.
TEST(FailureLines, ALinkedJournalIsRefusedAndTold) {
  testing::TempDir dir, elsewhere;
  hangup_test::WriteGameDir(dir.path());
  const std::string records = testing::ReadFile(dir / "G1.DAT");
  const std::string other(300, 'J');
  testing::WriteFile(elsewhere / "G1.JNL", other);
  std::filesystem::create_symlink(elsewhere / "G1.JNL", dir / "G1.JNL");
  const LoggedResult r = RunLogged(dir.path(), RunChargen, "a30\rs", "chargen");
  EXPECT_EQ(r.code, kExitIoError);
  const size_t at = r.output.find("I/O error: cannot open ");
  ASSERT_NE(at, std::string::npos);
  const std::string report = r.output.substr(at, r.output.find("\r\n", at) - at);
  EXPECT_TRUE(report.ends_with("/G1.JNL: it is a symbolic link, which a journal must not be"))
      << report;
  ASSERT_GE(r.lines.size(), 2u);
  EXPECT_TRUE(r.lines[r.lines.size() - 2].ends_with(": " + report)) << r.lines[r.lines.size() - 2];
  EXPECT_EQ(testing::ReadFile(dir / "G1.DAT"), records);
  EXPECT_EQ(testing::ReadFile(elsewhere / "G1.JNL"), other);
}

TEST(FailureLines, APartialRecordDroppedIsLogged) {
  testing::TempDir dir;
  hangup_test::WriteGameDir(dir.path());
  testing::WriteFile(dir / "G1.DAT", testing::ReadFile(dir / "G1.DAT") + std::string(700, 'p'));
  const LoggedResult r = RunLogged(dir.path(), RunDwxedit, "SECRET\r Q", "dwxedit");
  EXPECT_EQ(Repairs(r.lines),
            std::vector<std::string>{"repair: G1.DAT: a partial record at the end was dropped"});
}

}  // namespace
}  // namespace dwx::log_test
