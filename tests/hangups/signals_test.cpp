// The built programs hung up on at their prompts: SIGHUP, SIGTERM, the end of input and an input
// error end them within a second, with the terminal put back and nothing written that was not
// saved; a hang-up while the door runs a program ends that program and then the door.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/wwiv.h"
#include "platform/exit.h"
#include "tests/hangups/program_runs.h"
#include "tests/hangups/spawned_program.h"

namespace dwx::hangup_test {
namespace {

constexpr int kEndWithinMs = 1000;
const std::filesystem::path kBin = DWX_BIN_DIR;
const std::string kChoice = std::string("^C5Choice> "_w);

// How the caller goes away.
enum class Loss { Hup, Term, EndOfInput };

const char* Name(Loss loss) {
  switch (loss) {
    case Loss::Hup: return "SIGHUP";
    case Loss::Term: return "SIGTERM";
    case Loss::EndOfInput: return "end of input";
  }
  return "?";
}

void Lose(SpawnedProgram& p, Loss loss) {
  if (loss == Loss::Hup) kill(p.pid(), SIGHUP);
  if (loss == Loss::Term) kill(p.pid(), SIGTERM);
  if (loss == Loss::EndOfInput) p.CloseInput();
}

struct Prompt {
  const char* program;
  const char* keys;     // typed to reach the prompt
  std::string shown;    // the output that tells the prompt is reached
  bool transfer_dir = false;  // the transfer directory as the argument
};

const Prompt kPrompts[] = {
    {"dwxdoor", "", kChoice},
    {"dwxdoor", "3", std::string("^C3[Pause]"_w)},
    {"chargen", "", kChoice},
    {"chargen", "nJa", "Ja"},  // in the middle of a typed line
    {"barter", "", kChoice},
    {"barter", "W", "to spend."},
    {"dwxedit", "", "Gamemasters Password:"},
    {"dwxedit", "SECRET\r", kChoice},
    {"dwxpack", "", "Prepare G1.DAT? ", true},
};

void PrepareDir(const std::filesystem::path& dir) {
  WriteGameDir(dir);
  std::filesystem::create_directory(dir / "NET");
  testing::WriteFile(dir / "NET" / "x", "");
}

TEST(HangUpSignals, OnPipesAtPromptsOfEveryProgram) {
  for (Loss loss : {Loss::Hup, Loss::Term, Loss::EndOfInput}) {
    for (const Prompt& p : kPrompts) {
      SCOPED_TRACE(std::string(p.program) + " after \"" + p.keys + "\", " + Name(loss));
      testing::TempDir dir;
      PrepareDir(dir.path());
      std::vector<std::string> args;
      if (p.transfer_dir) args.push_back((dir / "NET").string());
      const std::string before = testing::ReadFile(dir / "G1.DAT");
      SpawnedProgram run(kBin / p.program, dir.path(), SpawnedProgram::Input::Pipe, args);
      run.Type(p.keys);
      ASSERT_TRUE(run.ReadUntil(p.shown)) << run.output;
      usleep(50 * 1000);  // settled in the wait
      Lose(run, loss);
      EXPECT_EQ(run.WaitForEnd(kEndWithinMs), kExitHangup);
      EXPECT_EQ(testing::ReadFile(dir / "G1.DAT"), before);
    }
  }
}

TEST(HangUpSignals, AnInputErrorEndsTheProgramAsAHangUp) {
  for (const char* program : {"dwxdoor", "chargen", "barter", "dwxedit", "dwxsetup"}) {
    SCOPED_TRACE(program);
    testing::TempDir dir;
    PrepareDir(dir.path());
    SpawnedProgram run(kBin / program, dir.path(), SpawnedProgram::Input::Directory);
    EXPECT_EQ(run.WaitForEnd(5000), kExitHangup) << run.output;
  }
}

TEST(HangUpSignals, DuringTheTitleSplash) {
  struct Case {
    const char* program;
    SpawnedProgram::Input input;
  };
  for (const Case& c : {Case{"dwxdoor", SpawnedProgram::Input::Pipe},
                        Case{"chargen", SpawnedProgram::Input::Pipe},
                        Case{"dwxsetup", SpawnedProgram::Input::Terminal}}) {
    SCOPED_TRACE(c.program);
    testing::TempDir dir;
    PrepareDir(dir.path());
    SpawnedProgram run(kBin / c.program, dir.path(), c.input);
    usleep(100 * 1000);  // the splash lasts a second or two
    kill(run.pid(), SIGHUP);
    EXPECT_EQ(run.WaitForEnd(kEndWithinMs), kExitHangup);
  }
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag;
}

TEST(HangUpSignals, OnATerminalTheSettingsArePutBack) {
  struct Case {
    const char* program;
    const char* keys;
    std::string shown;
  };
  const Case cases[] = {
      {"dwxdoor", "", kChoice},
      {"chargen", "a", std::string("^C7A"_w)},
      {"barter", "", kChoice},
      {"dwxedit", "SECRET\r", kChoice},
      {"dwxsetup", "", "\x1b["},
  };
  for (Loss loss : {Loss::Hup, Loss::Term}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.program) + ", " + Name(loss));
      testing::TempDir dir;
      PrepareDir(dir.path());
      const std::string before = testing::ReadFile(dir / "G1.DAT");
      const std::string config = testing::ReadFile(dir / "DWX.CFG");
      SpawnedProgram run(kBin / c.program, dir.path(), SpawnedProgram::Input::Terminal);
      run.Type(c.keys);
      ASSERT_TRUE(run.ReadUntil(c.shown)) << run.output;
      for (int waited = 0; waited < 5000 && SameSettings(run.TerminalNow(), run.TerminalFound());
           waited += 10) {
        usleep(10 * 1000);  // past the title, into the program's own settings
      }
      EXPECT_FALSE(SameSettings(run.TerminalNow(), run.TerminalFound())) << "raw while it runs";
      usleep(300 * 1000);  // the screen drawn and the program waiting
      Lose(run, loss);
      EXPECT_EQ(run.WaitForEnd(kEndWithinMs), kExitHangup);
      EXPECT_TRUE(SameSettings(run.TerminalNow(), run.TerminalFound()));
      EXPECT_EQ(testing::ReadFile(dir / "G1.DAT"), before);
      EXPECT_EQ(testing::ReadFile(dir / "DWX.CFG"), config);
    }
  }
}

TEST(HangUpSignals, TheTerminalGoingAwayEndsTheProgram) {
  struct Case {
    const char* program;
    const char* keys;
    std::string shown;
  };
  const Case cases[] = {
      {"dwxdoor", "", kChoice},
      {"chargen", "nJa", "Ja"},
      {"dwxedit", "SECRET\r", kChoice},
      {"dwxsetup", "", "\x1b["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    testing::TempDir dir;
    PrepareDir(dir.path());
    const std::string before = testing::ReadFile(dir / "G1.DAT");
    SpawnedProgram run(kBin / c.program, dir.path(), SpawnedProgram::Input::Terminal);
    run.Type(c.keys);
    ASSERT_TRUE(run.ReadUntil(c.shown)) << run.output;
    usleep(2500 * 1000);  // past the title splash
    run.CloseInput();
    EXPECT_EQ(run.WaitForEnd(kEndWithinMs), kExitHangup);
    EXPECT_EQ(testing::ReadFile(dir / "G1.DAT"), before);
  }
}

TEST(HangUpSignals, WhileTheDoorRunsAProgramThatProgramEndsAndThenTheDoor) {
  for (Loss loss : {Loss::Hup, Loss::Term}) {
    SCOPED_TRACE(Name(loss));
    testing::TempDir dir;
    PrepareDir(dir.path());
    std::filesystem::remove(dir / "CHARGEN.EXE");
    std::filesystem::create_symlink(kBin / "chargen", dir / "CHARGEN.EXE");
    const std::string before = testing::ReadFile(dir / "G1.DAT");
    SpawnedProgram door(kBin / "dwxdoor", dir.path(), SpawnedProgram::Input::Pipe);
    ASSERT_TRUE(door.ReadUntil(kChoice));
    door.Type("1");
    ASSERT_TRUE(door.ReadUntil(std::string("^C2<^C3C^C2>^C1reate stats"_w))) << door.output;
    ASSERT_TRUE(door.ReadUntil(kChoice));
    usleep(50 * 1000);
    const std::vector<pid_t> children = ChildrenOf(door.pid());
    ASSERT_EQ(children.size(), 1u);
    Lose(door, loss);
    EXPECT_EQ(door.WaitForEnd(kEndWithinMs), kExitHangup);
    EXPECT_NE(kill(children[0], 0), 0) << "the creator still runs";
    EXPECT_EQ(testing::ReadFile(dir / "G1.DAT"), before);
  }
}

TEST(HangUpSignals, AStartedProgramThatIgnoresTheHangUpIsMadeToEnd) {
  testing::TempDir dir;
  PrepareDir(dir.path());
  testing::WriteFile(dir / "CHARGEN.EXE", "#!/bin/sh\necho started\ntrap '' HUP TERM\nexec sleep 30\n");
  std::filesystem::permissions(dir / "CHARGEN.EXE", std::filesystem::perms::owner_all);
  SpawnedProgram door(kBin / "dwxdoor", dir.path(), SpawnedProgram::Input::Pipe);
  ASSERT_TRUE(door.ReadUntil(kChoice));
  door.Type("1");
  ASSERT_TRUE(door.ReadUntil("started"));
  usleep(100 * 1000);
  const std::vector<pid_t> children = ChildrenOf(door.pid());
  ASSERT_EQ(children.size(), 1u);
  kill(door.pid(), SIGHUP);
  EXPECT_EQ(door.WaitForEnd(kEndWithinMs), kExitHangup);
  EXPECT_NE(kill(children[0], 0), 0) << "the started program still runs";
}

}  // namespace
}  // namespace dwx::hangup_test
