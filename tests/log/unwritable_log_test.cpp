// A log that cannot be written (read-only, a full disk, something else in its place) changes
// nothing: the exit code, every byte the caller sees and every file are as in a run without a log.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>

#include "creator/creator.h"
#include "door/door.h"
#include "editor/editor.h"
#include "outside/barter/barter.h"
#include "testing/child_process.h"
#include "tests/log/logged_run.h"

namespace dwx::log_test {
namespace {

struct Walk {
  const char* program;
  hangup_test::Entry entry;
  const char* keys;
};

const Walk kWalks[] = {
    {"dwxdoor", RunDoor,
     "3 4"
     "1\r    "
     "99\r "
     "13\r"
     "x 1"
     "2"
     "5"},
    {"chargen", RunChargen, "nJane\rcs9\rqs"},
    {"dwxedit", RunDwxedit, "SECRET\r+-N1\rEWyatt\rS+DQ"},
    {"dwxedit", RunDwxedit, "wrong\r"},
    {"barter", RunBarter, "x WQ\rEQ\rSQ\rG W1\r Q\rS1\r Q\rL"},
};

struct Outcome {
  int code;
  std::string output;
  std::map<std::string, std::string> files;  // every file but the log
};

Outcome Run(const std::filesystem::path& dir, const Walk& walk, bool logged) {
  Outcome o;
  if (logged) {
    const LoggedResult r = RunLogged(dir, walk.entry, walk.keys, walk.program);
    o.code = r.code;
    o.output = r.output;
  } else {
    hangup_test::ProgramRun run(dir, walk.keys);
    o.code = RunGuarded(run.ctx, walk.entry);
    o.output = run.out.All();
  }
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != "DWX.LOG" && e.is_regular_file()) o.files[name] = testing::ReadFile(e.path());
  }
  return o;
}

// Each walk with the log made unwritable by spoil, against the same walk without a log. Returns
// the differences found.
std::string Differences(const std::function<void(const std::filesystem::path& log)>& spoil) {
  std::string found;
  for (const Walk& w : kWalks) {
    testing::TempDir plain, spoilt;
    hangup_test::WriteGameDir(plain.path());
    hangup_test::WriteGameDir(spoilt.path());
    spoil(spoilt / "DWX.LOG");
    const auto log_size = [&] {
      std::error_code ec;
      return std::filesystem::is_regular_file(spoilt / "DWX.LOG", ec)
                 ? std::filesystem::file_size(spoilt / "DWX.LOG", ec)
                 : 0;
    };
    const uintmax_t spoilt_size = log_size();
    const Outcome want = Run(plain.path(), w, false);
    const Outcome got = Run(spoilt.path(), w, true);
    const std::string what = std::string(w.program) + " " + w.keys + ": ";
    if (got.code != want.code) found += what + "exit code " + std::to_string(got.code) + "\n";
    if (got.output != want.output) found += what + "output differs\n";
    if (got.files != want.files) found += what + "files differ\n";
    if (log_size() != spoilt_size) found += what + "the log was written\n";
  }
  return found;
}

TEST(UnwritableLog, AFullDiskOrSomethingElseInItsPlaceChangesNothing) {
  EXPECT_EQ(Differences([](const std::filesystem::path& log) {
              std::filesystem::create_symlink("/dev/full", log);
            }),
            "");
  EXPECT_EQ(
      Differences([](const std::filesystem::path& log) { std::filesystem::create_directory(log); }),
      "");
}

// A link to another file, symbolic or hard: nothing is written through it.
TEST(UnwritableLog, ALinkInItsPlaceChangesNothing) {
  testing::TempDir elsewhere;
  const auto target = elsewhere / "precious";
  testing::WriteFile(target, "");
  EXPECT_EQ(Differences([&](const std::filesystem::path& log) {
              std::filesystem::create_symlink(target, log);
            }),
            "");
  EXPECT_EQ(testing::ReadFile(target), "");
  // A second name of a file the game reads, in the game directory itself.
  EXPECT_EQ(Differences([&](const std::filesystem::path& log) {
              std::filesystem::create_hard_link(log.parent_path() / "DWX.CFG", log);
            }),
            "");
}

TEST(UnwritableLog, AReadOnlyLogChangesNothing) {
  auto read_only = [](const std::filesystem::path& log) {
    testing::WriteFile(log, "");
    std::filesystem::permissions(log, std::filesystem::perms::owner_read);
  };
  if (geteuid() != 0) {
    EXPECT_EQ(Differences(read_only), "");
    return;
  }
  // Root may write a read-only file: the runs go on in a child as an ordinary user, in
  // directories of its own.
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  testing::ChildProcess child([&] {
    close(report[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
    const std::string found = Differences(read_only);
    (void)!write(report[1], found.data(), found.size());
    return 0;
  });
  ASSERT_TRUE(child.started());
  close(report[1]);
  std::string found;
  char buf[512];
  for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;)
    found.append(buf, static_cast<size_t>(n));
  close(report[0]);
  const int code = child.Wait();
  ASSERT_TRUE(WIFEXITED(child.status()));
  if (code == 3) GTEST_SKIP() << "no ordinary user to run as";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(found, "");
}

// The sysop hears why: the reason goes once to standard error, which the BBS logs, and the
// caller's bytes stay as they are.
TEST(UnwritableLog, TheReasonGoesToStandardErrorOnce) {
  testing::TempDir dir;
  hangup_test::WriteGameDir(dir.path());
  std::filesystem::create_directory(dir / "DWX.LOG");
  testing::WriteFile(dir / "keys", "nJane\rs");
  testing::ChildProcess::Options options;
  options.dir = dir.path();
  options.in = testing::Stdio::File(dir / "keys", O_RDONLY);
  options.out = testing::Stdio::File(dir / "out", O_WRONLY | O_CREAT | O_TRUNC);
  options.err = testing::Stdio::File(dir / "err", O_WRONLY | O_CREAT | O_TRUNC);
  testing::ChildProcess chargen({(std::filesystem::path(DWX_BIN_DIR) / "chargen").string()},
                                options);
  ASSERT_EQ(chargen.Wait(), 0);
  EXPECT_EQ(testing::ReadFile(dir / "err"),
            "chargen: cannot write " + (dir / "DWX.LOG").string() +
                ": it is a directory, which a log must not be; this run is not logged.\n");
  EXPECT_NE(testing::ReadFile(dir / "out").find("Saving Record"), std::string::npos);
}

}  // namespace
}  // namespace dwx::log_test
