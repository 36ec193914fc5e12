#include "common/handoff.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>

#include "common/console.h"
#include "platform/exit.h"
#include "testing/child_process.h"
#include "testing/fake_launcher.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::Session;
using testing::TempDir;
using testing::WriteFile;

TEST(HandOff, LetterIndex) {
  // Only a single capital from A to P has an index, 0 to 15. Everything else falls back to 0, the
  // same as A.
  const std::pair<const char*, int16_t> cases[] = {
      {"A", 0}, {"B", 1}, {"C", 2}, {"P", 15}, {"Q", 0}, {"c", 0}, {"", 0}, {"AB", 0}, {"@", 0},
  };
  for (const auto& [letter, index] : cases) EXPECT_EQ(LetterIndex(letter), index) << letter;
}

TEST(HandOff, NodeNumber) {
  // The text must be digits throughout and fit int16_t, otherwise the node is 0; leading zeros are
  // fine.
  const std::pair<const char*, int16_t> cases[] = {
      {"123", 123}, {"1", 1}, {"0", 0},  {"00042", 42}, {"32767", 32767},
      {"12a", 0},   {"", 0},  {"a1", 0}, {"99999", 0},  {"1 2", 0},
  };
  for (const auto& [node, number] : cases) EXPECT_EQ(NodeNumber(node), number) << node;
}

class HandOffTest : public ::testing::Test {
 protected:
  HandOffTest() : session(dir.path()), con(session.ctx) {
    std::filesystem::create_directory(dir / "game");
    // The directory was created as "game", so the program is found only if the lookup ignores
    // case.
    cfg.GamePath = "GAME";
    cfg.DataPath = "C:\\WWIV\\DATA";
    cfg.ArLetter = "C";
    cfg.NetworkNode = "123";
    session.launcher = testing::FakeLauncher(
        [this](const std::filesystem::path& cwd, std::string_view, std::string_view) {
          seen_cwd = cwd;
          number_dat = ReadFile(cwd / "NUMBER.DAT");
          // Taken at the moment of the start, so text still held in a buffer would be missing from
          // it.
          output_before_start = session.out.out;
          if (remove_number_dat) std::filesystem::remove(cwd / "NUMBER.DAT");
        });
  }

  // Members are built in the order of declaration: session needs dir, and con needs session's
  // context, so these three must stay in this order.
  TempDir dir;
  Session session;
  Console con;
  ConfigRecord cfg;
  std::filesystem::path seen_cwd;
  std::string number_dat;
  std::string output_before_start;
  bool remove_number_dat = false;
};

TEST_F(HandOffTest, GrantRunsTheProgramFoundWithNumberDat) {
  WriteFile(dir / "game" / "argrant.exe", "");
  // Longer than the six bytes of a hand-off, so writing over it without truncating would leave a
  // tail for the program to read.
  WriteFile(dir / "NUMBER.DAT", "an older, longer hand-off file");
  con.Write("Saved.");
  AccessHandOff(con, cfg, HandOffMode::Grant, 17);
  ASSERT_EQ(session.launcher.starts.size(), 1u);
  EXPECT_EQ(session.launcher.starts[0].program, "GAME\\ARGRANT.EXE");
  EXPECT_EQ(session.launcher.starts[0].command_line, "C:\\WWIV\\DATA\\USER.LST");
  EXPECT_EQ(seen_cwd, dir.path());
  // Three 16-bit numbers, low byte first: user 17 (0x11), letter C as 2, node 123 (0x7b). The
  // explicit length keeps the zero bytes in the string.
  EXPECT_EQ(number_dat, std::string("\x11\x00\x02\x00\x7b\x00", 6));
  EXPECT_EQ(output_before_start, "Saved.");  // flushed before the program starts
  EXPECT_FALSE(std::filesystem::exists(dir / "NUMBER.DAT"));
}

TEST_F(HandOffTest, RevokeUsesItsOwnProgramAndDataPath) {
  WriteFile(dir / "game" / "ARREVOKE.EXE", "");
  // Both programs are there, so the start below shows that the mode picks between them.
  WriteFile(dir / "game" / "ARGRANT.EXE", "");
  cfg.DataPath = "/srv/bbs/data";
  cfg.ArLetter = "P";
  AccessHandOff(con, cfg, HandOffMode::Revoke, -2);
  ASSERT_EQ(session.launcher.starts.size(), 1u);
  EXPECT_EQ(session.launcher.starts[0].program, "GAME\\ARREVOKE.EXE");
  // The file name is joined with a backslash whatever separators DataPath uses.
  EXPECT_EQ(session.launcher.starts[0].command_line, "/srv/bbs/data\\USER.LST");
  // -2 is 0xfffe in 16 bits, stored as fe ff; P is 15, the highest index.
  EXPECT_EQ(number_dat, std::string("\xfe\xff\x0f\x00\x7b\x00", 6));
}

TEST_F(HandOffTest, OddLetterAndNodeGiveZero) {
  WriteFile(dir / "game" / "ARGRANT.EXE", "");
  cfg.ArLetter = "c";
  cfg.NetworkNode = "12a";
  AccessHandOff(con, cfg, HandOffMode::Grant, 300);
  // 300 is 0x012c, which needs both bytes; the odd letter and node do not stop the hand-off.
  EXPECT_EQ(number_dat, std::string("\x2c\x01\x00\x00\x00\x00", 6));
}

TEST_F(HandOffTest, AbsentProgramIsSkippedSilently) {
  WriteFile(dir / "ARGRANT.EXE", "");  // in the current directory, not in GamePath
  AccessHandOff(con, cfg, HandOffMode::Grant, 17);
  AccessHandOff(con, cfg, HandOffMode::Revoke, 17);
  EXPECT_TRUE(session.launcher.starts.empty());
  // Without a program there is nobody to read the file, so none may be left behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "NUMBER.DAT"));
  EXPECT_EQ(session.Output(), "");
}

TEST_F(HandOffTest, NumberDatAlreadyRemovedIsNoFailure) {
  WriteFile(dir / "game" / "ARGRANT.EXE", "");
  remove_number_dat = true;
  EXPECT_NO_THROW(AccessHandOff(con, cfg, HandOffMode::Grant, 17));
  EXPECT_EQ(session.launcher.starts.size(), 1u);
}

TEST_F(HandOffTest, SecondSaveRunsTheGrantAgain) {
  WriteFile(dir / "game" / "ARGRANT.EXE", "");
  AccessHandOff(con, cfg, HandOffMode::Grant, 17);
  const std::string first = number_dat;
  // Cleared so that the comparison below can only pass if the second start filled it again.
  number_dat.clear();
  AccessHandOff(con, cfg, HandOffMode::Grant, 17);
  EXPECT_EQ(session.launcher.starts.size(), 2u);
  EXPECT_EQ(number_dat, first);
}

// A NUMBER.DAT planted in the game directory is never written through: a link, a second name of
// another file or a FIFO is refused with the line that says what it is, before the program
// starts, and what it leads to keeps what it held.
TEST_F(HandOffTest, APlantedNumberDatIsRefusedAndNothingWrittenThroughIt) {
  WriteFile(dir / "game" / "ARGRANT.EXE", "");
  WriteFile(dir / "USER.LST", "the BBS's users");
  const std::pair<const char*, std::function<void()>> forms[] = {
      {"a symbolic link",
       [&] { std::filesystem::create_symlink(dir / "USER.LST", dir / "NUMBER.DAT"); }},
      {"a hard link (2 names)",
       [&] { std::filesystem::create_hard_link(dir / "USER.LST", dir / "NUMBER.DAT"); }},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo((dir / "NUMBER.DAT").c_str(), 0600), 0); }},
  };
  for (const auto& [form, plant] : forms) {
    SCOPED_TRACE(form);
    plant();
    try {
      AccessHandOff(con, cfg, HandOffMode::Grant, 17);
      ADD_FAILURE() << "handed off";
    } catch (const IoError& e) {
      EXPECT_EQ(IoErrorReport(e), "I/O error: cannot open " + (dir / "NUMBER.DAT").string() +
                                      ": it is " + form + ", which a hand-off file must not be");
    }
    EXPECT_TRUE(session.launcher.starts.empty());
    EXPECT_EQ(ReadFile(dir / "USER.LST"), "the BBS's users");
    std::filesystem::remove(dir / "NUMBER.DAT");
  }
}

TEST(HandOffNodes, NodesHandingOffAtOnceEachGiveTheProgramTheirOwnNumber) {
  // Eight nodes in one game directory save at once; each program start reads NUMBER.DAT, takes
  // a while, and notes the user number it found.
  TempDir dir;
  WriteFile(dir / "ARGRANT.EXE", "");
  const auto seen = dir / "seen.log";
  constexpr int kNodes = 8;
  std::vector<testing::ChildProcess> nodes;
  for (int i = 0; i < kNodes; ++i) {
    nodes.emplace_back([&, i] {
      Session s(dir.path());
      s.launcher = testing::FakeLauncher([&](const std::filesystem::path& cwd, std::string_view,
                                             std::string_view) {
        const std::string bytes = ReadFile(cwd / "NUMBER.DAT");
        // Keeps this start going while other nodes arrive. If hand-offs overlapped, one node's
        // file could be replaced or removed under another, and a number would turn up twice or as
        // "none".
        usleep(30'000);
        // The users are 10 to 17, so the low byte alone identifies one.
        const std::string line = (bytes.size() == 6 ? std::to_string(static_cast<uint8_t>(bytes[0]))
                                                    : std::string("none")) +
                                 "\n";
        // With O_APPEND and one write for each line, the processes add to the log without
        // overwriting one another.
        const int fd = open(seen.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
        if (fd < 0 || write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
          _exit(3);
        close(fd);
      });
      Console con(s.ctx);
      ConfigRecord cfg;
      cfg.GamePath = ".";
      cfg.DataPath = ".";
      try {
        AccessHandOff(con, cfg, HandOffMode::Grant, static_cast<int16_t>(10 + i));
      } catch (...) {
        return 2;
      }
      return 0;
    });
  }
  for (testing::ChildProcess& node : nodes) {
    node.Wait();
    const int status = node.status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> lines;
  std::string text = ReadFile(seen);
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  // The nodes finish in any order. All numbers have two digits, so sorting them as text is sorting
  // them by value.
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> want;
  for (int i = 0; i < kNodes; ++i) want.push_back(std::to_string(10 + i));
  EXPECT_EQ(lines, want);
  EXPECT_FALSE(std::filesystem::exists(dir / "NUMBER.DAT"));
}

}  // namespace
}  // namespace dwx
