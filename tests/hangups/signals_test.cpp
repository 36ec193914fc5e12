// The built programs hung up on at their prompts: SIGHUP, SIGTERM, the end of input and an input
// error end them, with the terminal put back and nothing written that was not saved; a hang-up
// while the door runs a program ends that program and then the door. (How soon they end is
// measured by a benchmark, bench/hangup_end.cpp.)

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/wwiv.h"
#include "platform/exit.h"
#include "testing/screens.h"
#include "tests/hangups/program_runs.h"
#include "tests/hangups/spawned_program.h"

namespace dwx::hangup_test {
namespace {

// Long enough for a loaded, slow machine: a program that does not end waits for a key for ever.
constexpr int kEndWithinMs = testing::kPatienceMs;
const std::filesystem::path kBin = DWX_BIN_DIR;
using testing::kChoice;

// How the caller goes away.
enum class Loss { Hup, Term, EndOfInput };

const char* Name(Loss loss) {
  switch (loss) {
    case Loss::Hup:
      return "SIGHUP";
    case Loss::Term:
      return "SIGTERM";
    case Loss::EndOfInput:
      return "end of input";
  }
  return "?";
}

// The signals go to the one process, not to its group, so a program it has started hears of the
// loss only through it.
void Lose(SpawnedProgram& p, Loss loss) {
  if (loss == Loss::Hup) kill(p.pid(), SIGHUP);
  if (loss == Loss::Term) kill(p.pid(), SIGTERM);
  if (loss == Loss::EndOfInput) p.CloseInput();
}

struct Prompt {
  const char* program;
  const char* keys;           // typed to reach the prompt
  // ReadUntil stops at the first match, so this text must not turn up earlier than the prompt
  // meant, or the loss would strike at another place.
  std::string shown;          // the output that tells the prompt is reached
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

// The file in NET gives dwxpack something to ask about; without it there would be no prompt to
// lose the caller at.
void PrepareDir(const std::filesystem::path& dir) {
  WriteGameDir(dir);
  std::filesystem::create_directory(dir / "NET");
  testing::WriteFile(dir / "NET" / "x", "");
}

// A test name part from any text: letters and digits kept, the rest as '_'.
std::string NamePart(std::string_view text) {
  std::string name;
  // The cast is needed because isalnum is undefined for negative char values. "SECRET\r" becomes
  // "SECRET_" and "end of input" becomes "end_of_input".
  for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Every case is a test of its own, so that ctest runs the programs side by side.
struct PromptLoss {
  Prompt prompt;
  Loss loss;
};

std::vector<PromptLoss> EveryPromptAndLoss() {
  std::vector<PromptLoss> cases;
  // The loss is the outer loop, so with nine prompts, cases 0 to 8 are SIGHUP, 9 to 17 SIGTERM and
  // 18 to 26 the end of input.
  for (Loss loss : {Loss::Hup, Loss::Term, Loss::EndOfInput}) {
    for (const Prompt& p : kPrompts) cases.push_back({p, loss});
  }
  return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; otherwise a failing case is shown as raw bytes.
void PrintTo(const PromptLoss& c, std::ostream* os) {
  *os << c.prompt.program << " after \"" << c.prompt.keys << "\", " << Name(c.loss);
}

class OnPipes : public ::testing::TestWithParam<PromptLoss> {};

TEST_P(OnPipes, TheProgramEndsAsAHangUpWritingNothing) {
  const Prompt& p = GetParam().prompt;
  const Loss loss = GetParam().loss;
  SCOPED_TRACE(std::string(p.program) + " after \"" + p.keys + "\", " + Name(loss));
  testing::TempDir dir;
  PrepareDir(dir.path());
  std::vector<std::string> args;
  if (p.transfer_dir) args.push_back((dir / "NET").string());
  const std::string before = testing::ReadFile(dir / "G1.DAT");
  SpawnedProgram run(kBin / p.program, dir.path(), SpawnedProgram::Input::Pipe, args);
  run.Type(p.keys);
  ASSERT_TRUE(run.ReadUntil(p.shown)) << run.output;
  ASSERT_TRUE(run.WaitUntilWaiting()) << run.output;
  Lose(run, loss);
  EXPECT_EQ(run.WaitForEnd(kEndWithinMs), kExitHangup);
  EXPECT_EQ(testing::ReadFile(dir / "G1.DAT"), before);
}

INSTANTIATE_TEST_SUITE_P(HangUpSignals, OnPipes, ::testing::ValuesIn(EveryPromptAndLoss()),
                         [](const ::testing::TestParamInfo<PromptLoss>& c) {
                           // Case 10 is named "10_dwxdoor_3_SIGTERM". The index keeps names unique
                           // even where NamePart maps different keys to the same text.
                           return std::to_string(c.index) + "_" + c.param.prompt.program + "_" +
                                  NamePart(c.param.prompt.keys) + "_" +
                                  NamePart(Name(c.param.loss));
                         });

class InputError : public ::testing::TestWithParam<const char*> {};

TEST_P(InputError, EndsTheProgramAsAHangUp) {
  const char* program = GetParam();
  testing::TempDir dir;
  PrepareDir(dir.path());
  SpawnedProgram run(kBin / program, dir.path(), SpawnedProgram::Input::Directory);
  EXPECT_EQ(run.WaitForEnd(kEndWithinMs), kExitHangup) << run.output;
}

INSTANTIATE_TEST_SUITE_P(HangUpSignals, InputError,
                         ::testing::Values("dwxdoor", "chargen", "barter", "dwxedit", "dwxsetup"),
                         [](const ::testing::TestParamInfo<const char*>& c) {
                           return std::string(c.param);
                         });

TEST(HangUpSignals, DuringTheTitleSplash) {
  struct Case {
    const char* program;
    SpawnedProgram::Input input;
  };
  for (const Case& c :
       {Case{"dwxdoor", SpawnedProgram::Input::Pipe}, Case{"chargen", SpawnedProgram::Input::Pipe},
        Case{"dwxsetup", SpawnedProgram::Input::Terminal}}) {
    SCOPED_TRACE(c.program);
    testing::TempDir dir;
    PrepareDir(dir.path());
    SpawnedProgram run(kBin / c.program, dir.path(), c.input);
    ASSERT_TRUE(run.WaitForLog(": start")) << run.output;  // the splash lasts a second or two
    kill(run.pid(), SIGHUP);
    EXPECT_EQ(run.WaitForEnd(kEndWithinMs), kExitHangup);
  }
}

// Only the four flag words count. Control characters are not compared, so a change to VMIN or
// VTIME alone is no difference here.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag;
}

// A program on a terminal, typed to a prompt.
struct TerminalPrompt {
  const char* program;
  const char* keys;
  std::string shown;
};

const TerminalPrompt kTerminalPrompts[] = {
    {"dwxdoor", "", kChoice},  {"chargen", "a", std::string("^C7A"_w)},
    {"barter", "", kChoice},   {"dwxedit", "SECRET\r", "Choice> "},  // rendered for the terminal
    {"dwxsetup", "", "Alt-X"},  // the status line, after the title splash
};

struct TerminalLoss {
  TerminalPrompt prompt;
  Loss loss;
};

// The end of input is left out because CloseInput closes both sides of the terminal, and then
// TerminalNow has nothing to read the settings from. TerminalGoingAway takes that case.
std::vector<TerminalLoss> EveryTerminalPromptAndSignal() {
  std::vector<TerminalLoss> cases;
  for (Loss loss : {Loss::Hup, Loss::Term}) {
    for (const TerminalPrompt& p : kTerminalPrompts) cases.push_back({p, loss});
  }
  return cases;
}

void PrintTo(const TerminalLoss& c, std::ostream* os) {
  *os << c.prompt.program << ", " << Name(c.loss);
}

class OnATerminal : public ::testing::TestWithParam<TerminalLoss> {};

TEST_P(OnATerminal, TheSettingsArePutBack) {
  const TerminalPrompt& c = GetParam().prompt;
  const Loss loss = GetParam().loss;
  SCOPED_TRACE(std::string(c.program) + ", " + Name(loss));
  testing::TempDir dir;
  PrepareDir(dir.path());
  const std::string before = testing::ReadFile(dir / "G1.DAT");
  const std::string config = testing::ReadFile(dir / "DWX.CFG");
  SpawnedProgram run(kBin / c.program, dir.path(), SpawnedProgram::Input::Terminal);
  run.Type(c.keys);
  ASSERT_TRUE(run.ReadUntil(c.shown)) << run.output;
  for (int waited = 0;
       waited < testing::kPatienceMs && SameSettings(run.TerminalNow(), run.TerminalFound());
       waited += 10) {
    usleep(10 * 1000);  // past the title, into the program's own settings
  }
  EXPECT_FALSE(SameSettings(run.TerminalNow(), run.TerminalFound())) << "raw while it runs";
  ASSERT_TRUE(run.WaitUntilWaiting()) << run.output;  // the screen drawn, the program waiting
  Lose(run, loss);
  EXPECT_EQ(run.WaitForEnd(kEndWithinMs), kExitHangup);
  EXPECT_TRUE(SameSettings(run.TerminalNow(), run.TerminalFound()));
  EXPECT_EQ(testing::ReadFile(dir / "G1.DAT"), before);
  EXPECT_EQ(testing::ReadFile(dir / "DWX.CFG"), config);
}

INSTANTIATE_TEST_SUITE_P(HangUpSignals, OnATerminal,
                         ::testing::ValuesIn(EveryTerminalPromptAndSignal()),
                         [](const ::testing::TestParamInfo<TerminalLoss>& c) {
                           return std::string(c.param.prompt.program) + "_" +
                                  NamePart(Name(c.param.loss));
                         });

// Needed beside the one for TerminalLoss because the next suite takes the bare prompt as its
// parameter.
void PrintTo(const TerminalPrompt& c, std::ostream* os) { *os << c.program; }

class TerminalGoingAway : public ::testing::TestWithParam<TerminalPrompt> {};

TEST_P(TerminalGoingAway, EndsTheProgram) {
  const TerminalPrompt& c = GetParam();
  SCOPED_TRACE(c.program);
  testing::TempDir dir;
  PrepareDir(dir.path());
  const std::string before = testing::ReadFile(dir / "G1.DAT");
  SpawnedProgram run(kBin / c.program, dir.path(), SpawnedProgram::Input::Terminal);
  run.Type(c.keys);
  ASSERT_TRUE(run.ReadUntil(c.shown)) << run.output;  // past the title splash
  ASSERT_TRUE(run.WaitUntilWaiting()) << run.output;
  run.CloseInput();
  EXPECT_EQ(run.WaitForEnd(kEndWithinMs), kExitHangup);
  EXPECT_EQ(testing::ReadFile(dir / "G1.DAT"), before);
}

INSTANTIATE_TEST_SUITE_P(HangUpSignals, TerminalGoingAway,
                         ::testing::Values(TerminalPrompt{"dwxdoor", "", kChoice},
                                           TerminalPrompt{"chargen", "nJa", "Ja"},
                                           TerminalPrompt{"dwxedit", "SECRET\r", "Choice> "},
                                           TerminalPrompt{"dwxsetup", "", "Alt-X"}),
                         [](const ::testing::TestParamInfo<TerminalPrompt>& c) {
                           return std::string(c.param.program);
                         });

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
    const std::vector<pid_t> children = ChildrenOf(door.pid());
    ASSERT_EQ(children.size(), 1u);
    ASSERT_TRUE(door.WaitUntilWaiting(children[0])) << door.output;
    Lose(door, loss);
    EXPECT_EQ(door.WaitForEnd(kEndWithinMs), kExitHangup);
    EXPECT_NE(kill(children[0], 0), 0) << "the creator still runs";
    EXPECT_EQ(testing::ReadFile(dir / "G1.DAT"), before);
  }
}

TEST(HangUpSignals, AStartedProgramThatIgnoresTheHangUpIsMadeToEnd) {
  testing::TempDir dir;
  PrepareDir(dir.path());
  testing::WriteFile(dir / "CHARGEN.EXE",
                     "#!/bin/sh\necho started\ntrap '' HUP TERM\nexec sleep 600\n");
  std::filesystem::permissions(dir / "CHARGEN.EXE", std::filesystem::perms::owner_all);
  SpawnedProgram door(kBin / "dwxdoor", dir.path(), SpawnedProgram::Input::Pipe);
  ASSERT_TRUE(door.ReadUntil(kChoice));
  door.Type("1");
  ASSERT_TRUE(door.ReadUntil("started"));
  const std::vector<pid_t> children = ChildrenOf(door.pid());
  ASSERT_EQ(children.size(), 1u);
  // Asleep as sleep: the script has set its trap.
  for (int waited = 0; waited < testing::kPatienceMs && ProcessName(children[0]) != "sleep";
       waited += 10) {
    usleep(10 * 1000);
  }
  ASSERT_EQ(ProcessName(children[0]), "sleep");
  kill(door.pid(), SIGHUP);
  EXPECT_EQ(door.WaitForEnd(kEndWithinMs), kExitHangup);
  EXPECT_NE(kill(children[0], 0), 0) << "the started program still runs";
}

}  // namespace
}  // namespace dwx::hangup_test
