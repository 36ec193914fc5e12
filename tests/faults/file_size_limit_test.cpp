// A save under a file-size limit (ulimit -f): the write that would pass the limit fails, and the
// creator takes the ordinary error path instead of dying of the limit's signal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "common/character.h"
#include "common/wwiv.h"
#include "platform/exit.h"
#include "store/store.h"
#include "testing/child_process.h"
#include "testing/log_lines.h"
#include "testing/screens.h"
#include "testing/session.h"
#include "tests/hangups/program_runs.h"

namespace dwx::testing {
namespace {

// Runs the built chargen in dir on keys, with the file-size limit set in the child and the
// limit's signal at its default there. Returns the exit code (128 + the signal when killed).
int RunChargenLimited(const std::filesystem::path& dir, const std::string& keys, rlim_t limit) {
  WriteFile(dir / "keys", keys);
  ChildProcess::Options options;
  options.dir = dir;
  options.group = ChildProcess::Group::kSession;  // no terminal: the title stays off the test's
  options.in = Stdio::File(dir / "keys", O_RDONLY);
  options.out = Stdio::File(dir / "out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const rlimit fsize{limit, limit};
  options.in_child = [&fsize] {
    signal(SIGXFSZ, SIG_DFL);
    if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) _exit(126);
  };
  ChildProcess chargen({std::string(DWX_BIN_DIR) + "/chargen"}, options);
  return chargen.started() ? chargen.Wait() : -1;
}

struct LimitCase {
  const char* name;
  bool with_caller;  // the caller's record is in the file (written in place through the journal)
  rlim_t limit;      // bytes
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class FileSizeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FileSizeLimit, SaveFailsWithTheErrorReportAndLeavesTheFile) {
  TempDir dir;
  hangup_test::WriteGameDir(dir.path(), GetParam().with_caller);
  const std::string before = ReadFile(dir / "G1.DAT");
  const int code = RunChargenLimited(dir.path(), "s", GetParam().limit);
  const std::string out = ReadFile(dir / "out");
  EXPECT_EQ(code, kExitIoError) << out;
  const size_t saving = out.find(testing::kSaving);
  const size_t report = out.find("I/O error: cannot write ");
  ASSERT_NE(saving, std::string::npos) << out;
  ASSERT_NE(report, std::string::npos) << out;
  EXPECT_LT(saving, report);
  EXPECT_NE(out.find(": File too large\r\n", report), std::string::npos) << out;
  EXPECT_TRUE(ReadFile(dir / "G1.DAT") == before) << "the character file changed";
  EXPECT_FALSE(JournalPending(dir / "G1.DAT"));
  const std::vector<std::string> log = UnstampedLogLines(ReadFile(dir / "DWX.LOG"));
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.find("I/O error: cannot write ") != std::string::npos &&
           line.ends_with(": File too large");
  })) << ::testing::PrintToString(log);
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log.back().ends_with("end: exit code 2 (I/O error)")) << log.back();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileSizeLimit,
    ::testing::Values(
        // Three records of 1769 bytes: the journal (3650 bytes) is cut short before the record.
        LimitCase{"JournalOfAnInPlaceSave", true, 2000},
        // Two records: the appended one is cut short 1000 bytes in.
        LimitCase{"AppendedRecord", false, 2 * kRecordSize + 1000}),
    [](const ::testing::TestParamInfo<LimitCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace dwx::testing
