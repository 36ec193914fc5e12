// A crash at every write and sync of a saving session: the process ends right after the k-th
// one, as after kill -9 (everything written stays), as after kill -9 in the middle of that
// write (half of it written), or as after a power cut (what was not synced is undone). The next
// program to use the file then finds every record old or new (a partial record at the end is
// none), the journal emptied, and once a crash point leaves the new file, every later one does
// too.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "creator/creator.h"
#include "editor/editor.h"
#include "outside/barter/barter.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "store/store.h"
#include "testing/child_process.h"
#include "tests/hangups/program_runs.h"

namespace dwx::hangup_test {
namespace {

using file_faults::Crash;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct Case {
  const char* what;
  Entry entry;
  const char* keys;
  bool with_caller;
  const char* file_before;  // "": as WriteGameDir makes it; "none": no file; "partial": a partial
                            // record at the end
};

const Case kCases[] = {
    {"creator, a new character", RunChargen, "nJane\rs", false, ""},
    {"creator, the first character of a new file", RunChargen, "nJane\rs", false, "none"},
    {"creator, a new character over a partial record", RunChargen, "nJane\rs", false, "partial"},
    {"creator, saved in place", RunChargen, "a30\rs", true, ""},
    {"trading post, a weapon", RunBarter, "W1\r Q\rL", true, ""},
    {"editor save", RunDwxedit, "SECRET\rESlim\rSQ", true, ""},
    {"editor delete", RunDwxedit, "SECRET\r+DQ", true, ""},
};

void Prepare(const TempDir& dir, const Case& c) {
  WriteGameDir(dir.path(), c.with_caller);
  if (std::string_view(c.file_before) == "none") std::filesystem::remove(dir / "G1.DAT");
  if (std::string_view(c.file_before) == "partial") {
    WriteFile(dir / "G1.DAT", ReadFile(dir / "G1.DAT") + std::string(700, 'p'));
  }
}

// The whole records of a file's bytes: a partial record at the end is none.
std::string WholeRecords(const std::string& bytes) {
  return bytes.substr(0, bytes.size() - bytes.size() % kRecordSize);
}

int RunOnce(const TempDir& dir, const Case& c) {
  ProgramRun run(dir.path(), c.keys);
  return RunGuarded(run.ctx, c.entry);
}

TEST(CrashPoints, EveryRecordIsOldOrNewAndASyncedSaveStays) {
  long crash_points = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir clean;
    Prepare(clean, c);
    const std::string old_file = WholeRecords(ReadFile(clean / "G1.DAT"));
    const long start = file_faults::WriteOperationCount();
    ASSERT_EQ(RunOnce(clean, c), kExitNormal);
    const long writes = file_faults::WriteOperationCount() - start;
    const std::string new_file = WholeRecords(ReadFile(clean / "G1.DAT"));
    ASSERT_NE(new_file, old_file);
    ASSERT_GT(writes, 0);

    for (const Crash kind : {Crash::kKill, Crash::kTornWrite, Crash::kPowerLoss}) {
      bool saved = false;
      for (long k = 1; k <= writes; ++k) {
        SCOPED_TRACE(std::string(kind == Crash::kKill        ? "killed after write "
                                 : kind == Crash::kTornWrite ? "killed in write "
                                                             : "power cut after write ") +
                     std::to_string(k) + " of " + std::to_string(writes));
        TempDir dir;
        Prepare(dir, c);
        testing::ChildProcess run([&] {
          file_faults::CrashAfter(k, kind);
          RunOnce(dir, c);
          return 0;
        });
        ASSERT_TRUE(run.started());
        ASSERT_EQ(run.Wait(), file_faults::kCrashExit) << run.status();
        ++crash_points;

        const auto file = dir / "G1.DAT";
        if (std::filesystem::exists(file)) RecordCount(file);  // the next program to come
        const std::string now = WholeRecords(ReadFile(file));
        EXPECT_TRUE(now == old_file || now == new_file);
        if (saved) {
          EXPECT_EQ(now, new_file) << "a save that was on disk was lost";
        }
        saved = saved || now == new_file;
        EXPECT_FALSE(JournalPending(file));
      }
      EXPECT_TRUE(saved);
    }
  }
  ::testing::Test::RecordProperty("crash_points", static_cast<int>(crash_points));
  std::printf("crash points tried: %ld\n", crash_points);
}

}  // namespace
}  // namespace dwx::hangup_test
