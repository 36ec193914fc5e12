// The built programs in a temporary game directory, talking through pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/wwiv.h"
#include "creator/tests/chargen_fixture.h"
#include "testing/child_process.h"
#include "testing/screens.h"

namespace dwx::chargen_test {
namespace {

using testing::ReadFile;
using testing::WriteFile;

struct ProgramRun {
  int code = -1;
  std::string out;
};

// Starts program in dir with input on a pipe to its standard input and collects its standard
// output until it ends.
ProgramRun RunThroughPipes(const std::filesystem::path& program, const std::filesystem::path& dir,
                           const std::string& input) {
  testing::ChildProcess::Options options;
  options.program = program;
  options.dir = dir;
  options.group = testing::ChildProcess::Group::kSession;  // nothing reaches the test's terminal
  options.in = options.out = testing::Stdio::Pipe();
  options.err = testing::Stdio::Null();
  testing::ChildProcess child({program.filename().string()}, options);
  if (!child.started()) return {};
  ProgramRun run;
  size_t written = 0;
  bool writing = true;
  fcntl(child.in(), F_SETFL, O_NONBLOCK);
  for (;;) {
    pollfd fds[2] = {{child.out(), POLLIN, 0}, {writing ? child.in() : -1, POLLOUT, 0}};
    if (poll(fds, 2, 20000) <= 0) break;  // a program that hangs fails the test below
    if (writing && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(child.in(), input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (n < 0 || written == input.size()) {
        child.CloseInput();
        writing = false;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buf[4096];
      const ssize_t n = read(child.out(), buf, sizeof buf);
      if (n <= 0) break;
      run.out.append(buf, static_cast<size_t>(n));
    }
  }
  child.WaitFor(5000);
  child.Stop();  // a program still running is killed
  run.code = WIFEXITED(child.status()) ? WEXITSTATUS(child.status()) : -1;
  return run;
}

std::filesystem::path Built(const char* name) { return std::filesystem::path(DWX_BIN_DIR) / name; }

// A game directory as localbbs makes it: the programs linked under their DOS names, and the
// BBS's user list with user 17 in DATA.
struct LinkedChargenGame : ChargenGame {
  LinkedChargenGame() : ChargenGame(17, "ANNIE OAKLEY") {
    cfg.UseAr = 0;
    WriteConfig();
    std::filesystem::create_symlink(Built("chargen"), dir / "CHARGEN.EXE");
    std::filesystem::create_symlink(Built("argrant"), dir / "ARGRANT.EXE");
    std::filesystem::create_directory(dir / "DATA");
    WriteFile(dir / "DATA" / "USER.LST", std::string(20 * 1024, '\0'));
  }
  uint16_t ArOf(int user) const {
    const std::string list = ReadFile(dir / "DATA" / "USER.LST");
    const size_t at = static_cast<size_t>(user) * 1024 + 706;
    return static_cast<uint16_t>(static_cast<uint8_t>(list[at]) | static_cast<uint8_t>(list[at + 1])
                                                                      << 8);
  }
};

TEST(ChargenEndToEnd, SavesACharacterAndGrantsTheLetter) {
  LinkedChargenGame g;
  const ProgramRun run = RunThroughPipes(Built("chargen"), g.dir.path(),
                                         "nCalamity Jane\ra28\rcs10\rqr3"
                                         "4\rs");
  ASSERT_EQ(run.code, 0) << run.out;
  EXPECT_TRUE(run.out.ends_with(std::string("^C7S\r\n^C2Saving Record.....\r\n^C0\r\n"_w)));
  ASSERT_EQ(g.RecordCountInFile(), 1u);
  const CharacterRecord rec = g.Record(0);
  EXPECT_EQ(rec.UserNumber, 17);
  EXPECT_EQ(rec.UserName, "ANNIE OAKLEY");
  EXPECT_EQ(rec.CharacterName, "Calamity Jane");
  EXPECT_EQ(rec.Age, 28);
  EXPECT_EQ(rec.Strength, 10);
  EXPECT_EQ(rec.GenerationPoints, 31);
  EXPECT_EQ(rec.DamagePoints, 12);
  EXPECT_EQ(rec.Race, "Half-Cheyenne");
  EXPECT_EQ(rec.Cash, 260);
  EXPECT_EQ(g.ArOf(17), 1u << 2);  // letter C
  EXPECT_EQ(g.ArOf(16), 0u);
  EXPECT_FALSE(std::filesystem::exists(g.dir / "NUMBER.DAT"));
}

TEST(ChargenEndToEnd, DoorStartsTheCreatorAndReloadsTheSavedRecord) {
  if (!std::filesystem::exists(Built("dwxdoor"))) GTEST_SKIP() << "dwxdoor is not built";
  LinkedChargenGame g;
  // 1: the creator, which names the character and saves; 3: view it (three pauses); 5: quit.
  const ProgramRun run = RunThroughPipes(Built("dwxdoor"), g.dir.path(), "1nDeadwood Dick\rs3xxx5");
  ASSERT_EQ(run.code, 0) << run.out;
  const size_t saved = run.out.find(testing::kSaving);
  ASSERT_NE(saved, std::string::npos);
  EXPECT_NE(run.out.find("^C3Character Name:^C2 Deadwood Dick"_w, saved), std::string::npos);
  ASSERT_EQ(g.RecordCountInFile(), 1u);
  EXPECT_EQ(g.Record(0).CharacterName, "Deadwood Dick");
  EXPECT_EQ(g.ArOf(17), 1u << 2);
}

}  // namespace
}  // namespace dwx::chargen_test
