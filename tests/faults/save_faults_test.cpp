// Every file operation of a saving session made to fail in turn: the run ends with the I/O error
// report and the files hold what they held before or what a whole save makes of them.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "creator/creator.h"
#include "editor/tests/editor_fixture.h"
#include "outside/barter/barter.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "setup/tests/setup_fixture.h"
#include "tests/hangups/program_runs.h"

namespace dwx::testing {
namespace {

struct Outcome {
  int code;
  std::string out;
};

// Runs the session once without faults, then once with each of its file operations failing.
// prepare sets the files up afresh; run returns the outcome; check looks at the files after run k
// (0: the clean run).
void SweepFaults(const std::function<void()>& prepare, const std::function<Outcome()>& run,
                 const std::function<void(long k)>& check) {
  prepare();
  const long start = file_faults::OperationCount();
  const Outcome clean = run();
  const long operations = file_faults::OperationCount() - start;
  ASSERT_EQ(clean.code, kExitNormal) << clean.out;
  check(0);
  ASSERT_GT(operations, 2);
  static int sweeps = 0;
  ::testing::Test::RecordProperty("faults_injected_" + std::to_string(++sweeps),
                                  static_cast<int>(operations));
  for (long k = 1; k <= operations; ++k) {
    SCOPED_TRACE("failing operation " + std::to_string(k) + " of " + std::to_string(operations));
    prepare();
    file_faults::FailOperation(k);
    const Outcome o = run();
    file_faults::FailOperation(0);
    EXPECT_EQ(o.code, kExitIoError);
    EXPECT_NE(o.out.find("I/O error: cannot "), std::string::npos);
    EXPECT_TRUE(o.out.ends_with("\r\n"));
    check(k);
  }
}

TEST(CallerSaveFaults, CreatorAndTradingPostLeaveTheOldRecordOrTheNewOne) {
  struct Case {
    const char* what;
    hangup_test::Entry entry;
    const char* keys;
    bool with_caller;
  };
  const Case cases[] = {
      {"creator, a new character", RunChargen, "nJane\rs", false},
      {"creator, saved in place", RunChargen, "a30\rs", true},
      {"trading post, a weapon", RunBarter, "W1\r Q\rL", true},
      {"trading post, equipment", RunBarter, "E1\r Q\rL", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TempDir> dir;
    std::string old_file, new_file, config;
    SweepFaults(
        [&] {
          dir = std::make_unique<TempDir>();
          hangup_test::WriteGameDir(dir->path(), c.with_caller);
          old_file = ReadFile(*dir / "G1.DAT");
          config = ReadFile(*dir / "DWX.CFG");
        },
        [&] {
          hangup_test::ProgramRun run(dir->path(), c.keys);
          const int code = RunGuarded(run.ctx, c.entry);
          return Outcome{code, run.out.All()};
        },
        [&](long k) {
          const std::string now = ReadFile(*dir / "G1.DAT");
          if (k == 0) {
            new_file = now;
            ASSERT_NE(new_file, old_file);
          }
          EXPECT_TRUE(now == old_file || now == new_file);
          EXPECT_EQ(ReadFile(*dir / "DWX.CFG"), config);
        });
  }
}

class EditorFaults : public EditorTest {
 protected:
  // The sweep of one editing session; the file after a fault is the old one or the clean run's.
  void Sweep(const std::string& keys) {
    cfg.UseAr = 0;  // a delete also hands the user number to the revoke program
    WriteFile(dir / "ARREVOKE.EXE", "");
    const std::vector<CharacterRecord> records = {Character(11), Character(12, "Kid")};
    std::string old_file, new_file;
    SweepFaults(
        [&] {
          WriteRecords(records);
          std::filesystem::remove(dir / "G1.JNL");  // as before the first write
          old_file = ReadFile(dir / "G1.DAT");
        },
        [&] {
          const EditorRun r = Run(keys);
          return Outcome{r.code, r.out};
        },
        [&](long k) {
          const std::string now = ReadFile(dir / "G1.DAT");
          if (k == 0) {
            new_file = now;
            ASSERT_NE(new_file, old_file);
          }
          EXPECT_TRUE(now == old_file || now == new_file);
          EXPECT_GE(ReadFile(dir / "DWX.CFG").size(), kConfigSize);
        });
  }
};

TEST_F(EditorFaults, Save) { Sweep("EWyatt\rSQ"); }
TEST_F(EditorFaults, Delete) { Sweep("+DQ"); }

TEST(SetupFaults, SaveLeavesTheOldFileOrTheNewOneWhole) {
  const std::string stored = SampleRecord() + "tail bytes";
  std::string new_file;
  std::unique_ptr<SetupRun> run;
  SweepFaults(
      [&] {
        run = std::make_unique<SetupRun>();
        run->WriteConfig(stored);
        run->term.Keys({key::F2, key::Enter, key::AltX});
      },
      [&] {
        const int code = run->Run();
        return Outcome{code, run->output};
      },
      [&](long k) {
        const std::string now = run->Config();
        if (k == 0) {
          new_file = now;
          ASSERT_NE(new_file, stored);
          ASSERT_TRUE(new_file.ends_with("tail bytes"));
        }
        EXPECT_TRUE(now == stored || now == new_file);
        size_t entries = 0;
        for (const auto& e : std::filesystem::directory_iterator(run->dir.path())) {
          (void)e;
          ++entries;
        }
        EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
      });
}

TEST(SetupFaults, CreatingAMissingFileLeavesNoneOrAWholeOne) {
  std::unique_ptr<SetupRun> run;
  SweepFaults(
      [&] {
        run = std::make_unique<SetupRun>();
        run->term.Keys({key::AltX});
      },
      [&] {
        const int code = run->Run();
        return Outcome{code, run->output};
      },
      [&](long) {
        const auto cfg = run->dir / "DWX.CFG";
        if (std::filesystem::exists(cfg)) {
          EXPECT_EQ(ReadFile(cfg), std::string(kConfigSize, '\0'));
        }
        size_t entries = 0;
        for (const auto& e : std::filesystem::directory_iterator(run->dir.path())) {
          (void)e;
          ++entries;
        }
        EXPECT_LE(entries, 1u) << "a temporary file was left behind";
      });
}

}  // namespace
}  // namespace dwx::testing
