#include "platform/event_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "platform/clock.h"
#include "testing/child_process.h"
#include "testing/log_lines.h"
#include "testing/manual_clock.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;

constexpr int64_t kSevenFortyFour = (7 * 3600 + 44 * 60 + 4) * 1000LL;

TEST(EventLog, LinesTellTimeProgramPidNodeAndUserWhereKnown) {
  TempDir dir;
  testing::ManualClock clock(kSevenFortyFour + 999);
  EventLog log(clock, "dwxdoor", 4711, dir.path());
  log.SetDirectory(dir.path());
  log.Write("start");
  log.SetUser(17);
  log.Write("saved");
  log.SetNode(3);
  clock.Advance(24LL * 3600 * 1000 * 10);  // ten days on, over the year's end
  log.Write(
      "line\r\nbreaks\x1b[2J, \x9b"
      "2J, \xc2\x9b"
      "2J and \x03"
      "4colour stay on one line of UTF-8: \xe9\xc3\xa9");
  EXPECT_EQ(ReadFile(dir / "DWX.LOG"),
            "2026-12-22 07:44:04 dwxdoor[4711]: start\n"
            "2026-12-22 07:44:04 dwxdoor[4711] user 17: saved\n"
            "2027-01-01 07:44:04 dwxdoor[4711] node 3 user 17: line\\x0D\\x0Abreaks\\x1B[2J, "
            "\\x9B2J, \\xC2\\x9B2J and \\x034colour stay on one line of UTF-8: \\xE9\xc3\xa9\n");
}

TEST(EventLog, LinesBeforeTheDirectoryIsKnownWaitForIt) {
  TempDir fallback, game;
  testing::ManualClock clock(kSevenFortyFour);
  {
    EventLog log(clock, "chargen", 1, fallback.path());
    log.Write("start");
    EXPECT_FALSE(std::filesystem::exists(fallback / "DWX.LOG"));
    log.SetDirectory(game.path());
    log.Write("end");
    log.Finish();
  }
  EXPECT_EQ(testing::UnstampedLogLines(ReadFile(game / "DWX.LOG")),
            (std::vector<std::string>{"chargen[1]: start", "chargen[1]: end"}));
  EXPECT_FALSE(std::filesystem::exists(fallback / "DWX.LOG"));

  // A program that never learns its game directory logs into the fallback at its end.
  EventLog log(clock, "dwxpack", 2, fallback.path());
  log.Write("start");
  log.Finish();
  EXPECT_EQ(testing::UnstampedLogLines(ReadFile(fallback / "DWX.LOG")),
            (std::vector<std::string>{"dwxpack[2]: start"}));
}

TEST(EventLog, ALogThatCannotBeWrittenIsSkippedQuietly) {
  struct Case {
    const char* name;
    void (*prepare)(const std::filesystem::path& dir);
  } cases[] = {
      {"directory gone", [](const std::filesystem::path& dir) { std::filesystem::remove(dir); }},
      {"a directory in the log's place",
       [](const std::filesystem::path& dir) {
         std::filesystem::create_directory(dir / "DWX.LOG");
       }},
      {"a full disk",
       [](const std::filesystem::path& dir) {
         std::filesystem::create_symlink("/dev/full", dir / "DWX.LOG");
       }},
      {"a named pipe nobody reads",
       [](const std::filesystem::path& dir) {
         ASSERT_EQ(mkfifo((dir / "DWX.LOG").c_str(), 0644), 0);
       }},
  };
  for (const Case& c : cases) {
    TempDir root;
    const auto dir = root / "game";
    std::filesystem::create_directory(dir);
    c.prepare(dir);
    testing::ManualClock clock;
    EventLog log(clock, "dwxdoor", 1, dir);
    log.SetDirectory(dir);
    errno = EAGAIN;
    log.Write("start");
    EXPECT_EQ(errno, EAGAIN) << c.name;
    EXPECT_FALSE(AppendLogLine(dir / "DWX.LOG", "x\n", kDefaultLogLimit)) << c.name;
  }
}

// Nothing but a regular file is the log: a link is not followed (its target stays as it was),
// and a device is not written, however writable.
TEST(EventLog, ALinkOrADeviceIsNoLog) {
  TempDir dir, elsewhere;
  const auto target = elsewhere / "precious";
  testing::WriteFile(target, "kept\n");
  std::filesystem::create_symlink(target, dir / "DWX.LOG");
  testing::ManualClock clock;
  EventLog log(clock, "dwxdoor", 1, dir.path());
  log.SetDirectory(dir.path());
  log.Write("start");
  EXPECT_FALSE(AppendLogLine(dir / "DWX.LOG", "x\n", kDefaultLogLimit));
  EXPECT_EQ(ReadFile(target), "kept\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "DWX.LOG"));
  EXPECT_FALSE(AppendLogLine("/dev/null", "x\n", kDefaultLogLimit));
}

TEST(EventLog, RotatesBeforeALineWouldTakeItPastItsSize) {
  TempDir dir;
  const auto path = dir / "DWX.LOG";
  const std::string line(10, 'a');
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(AppendLogLine(path, line, 30));
  EXPECT_EQ(ReadFile(path).size(), 30u);
  EXPECT_FALSE(std::filesystem::exists(dir / "DWX.LOG.1"));
  ASSERT_TRUE(AppendLogLine(path, "bbbbbbbbbb", 30));
  EXPECT_EQ(ReadFile(dir / "DWX.LOG.1"), line + line + line);
  EXPECT_EQ(ReadFile(path), "bbbbbbbbbb");
  // One old log only: the next rotation replaces it.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(AppendLogLine(path, "cccccccccc", 30));
  EXPECT_EQ(ReadFile(dir / "DWX.LOG.1"), "bbbbbbbbbbcccccccccccccccccccc");
  EXPECT_EQ(ReadFile(path), "cccccccccc");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
  // A line longer than the size still goes in, alone.
  ASSERT_TRUE(AppendLogLine(path, std::string(40, 'd'), 30));
  EXPECT_EQ(ReadFile(path), std::string(40, 'd'));
}

// Processes writing at once past the size: the log rotates exactly once (a second rotation would
// put the new log in the old one's place and lose it), and no line is lost or torn.
TEST(EventLog, ProcessesRotatingAtOnceRotateOnce) {
  constexpr int kWriters = 12, kLines = 200;
  constexpr size_t kLineSize = 32;  // "writer 07 line 0123" padded
  constexpr int64_t kLimit = kWriters * kLines * kLineSize * 2 / 3;
  for (int round = 0; round < 3; ++round) {
    TempDir dir;
    std::vector<testing::ChildProcess> children;
    for (int w = 0; w < kWriters; ++w) {
      testing::ChildProcess writer([&] {
        for (int i = 0; i < kLines; ++i) {
          char text[64];
          std::snprintf(text, sizeof text, "writer %02d line %04d", w, i);
          std::string line = text;
          line.resize(kLineSize - 1, '.');
          AppendLogLine(dir / "DWX.LOG", line + "\n", kLimit);
        }
        return 0;
      });
      ASSERT_TRUE(writer.started());
      children.push_back(std::move(writer));
    }
    for (testing::ChildProcess& child : children) child.Wait();

    std::set<std::string> seen;
    for (const char* name : {"DWX.LOG.1", "DWX.LOG"}) {
      const std::string text = ReadFile(dir / name);
      // Writers that looked at the size just before others wrote may each add their line.
      EXPECT_LE(static_cast<int64_t>(text.size()), kLimit + kWriters * int64_t{kLineSize}) << name;
      for (const std::string& line : testing::SplitLogLines(text)) {
        EXPECT_EQ(line.size(), kLineSize - 1) << name << ": " << line;
        EXPECT_TRUE(seen.insert(line).second) << "twice: " << line;
      }
    }
    EXPECT_EQ(seen.size(), size_t{kWriters * kLines}) << "round " << round;
  }
}

}  // namespace
}  // namespace dwx
