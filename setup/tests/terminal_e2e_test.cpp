// dwxsetup built and run on a real terminal under tmux: keys as a terminal sends them, the screen
// as the terminal shows it, DWX.CFG afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/session.h"
#include "testing/tmux_pane.h"

namespace dwx::testing {
namespace {

// One private tmux server (TmuxPane) with one 80 x 25 window running a command in dir, with a
// terminal of 256 colours and no wait after Escape.
class Tmux {
 public:
  Tmux(const std::filesystem::path& dir, const std::string& command) {
    const auto conf = dir / "tmux.conf";
    WriteFile(conf,
              "set -g default-terminal tmux-256color\n"
              "set -g escape-time 0\n");
    const int code = pane_.Run({"-f", conf.string(), "new-session", "-d", "-s", "dwx", "-x", "80",
                                "-y", "25", "-c", dir.string(), command});
    if (code != 0) ADD_FAILURE() << "tmux new-session ended " << code;
  }

  std::string Screen() { return pane_.Screen(); }
  // The screen with its attributes: colours as SGR sequences, the line-drawing set as SO / SI.
  std::string EscapedScreen() { return pane_.Output({"capture-pane", "-p", "-e", "-t", "dwx"}); }
  // "1 x y" while the cursor shows at column x of row y, "0 x y" while it is hidden.
  std::string Cursor() {
    std::string s = pane_.Output(
        {"display-message", "-p", "-t", "dwx", "#{cursor_flag} #{cursor_x} #{cursor_y}"});
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void Keys(std::initializer_list<std::string> keys) {
    for (const std::string& key : keys) pane_.Key(key);
  }
  void Type(const std::string& text) { pane_.Type(text); }
  // Waits until the screen contains (or, with present false, no longer contains) text; up to
  // 20 seconds, for a machine under load.
  bool WaitFor(const std::string& text, bool present = true) {
    for (int i = 0; i < 200; ++i) {
      if ((Screen().find(text) != std::string::npos) == present) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "waited for \"" << text << "\"" << (present ? "" : " to go") << "; screen:\n"
                  << Screen();
    return false;
  }

 private:
  TmuxPane pane_;
};

const std::string kProgram = DWX_BIN_DIR "/dwxsetup";

// The program, then one line from the shell with its exit code and the terminal's line editing
// and echo as it left them, e.g. "ended 2; modes: icanon echo ; done". The line is complete once
// "; done" shows.
const std::string kProgramThenModes =
    "'" + kProgram +
    "'; code=$?; modes=$(stty -a | tr ' ' '\\n' | grep -x -e icanon -e -icanon "
    "-e echo -e -echo | tr '\\n' ' '); echo \"ended $code; modes: $modes; done\"; sleep 30";

#define NEED_TERMINAL()                                                \
  if (!TmuxPane::Installed()) GTEST_SKIP() << "tmux is not installed"; \
  if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << "dwxsetup is not built"

TEST(SetupOnTerminalTest, FormSaveAndExit) {
  NEED_TERMINAL();
  TempDir dir;
  Tmux tmux(dir.path(), "'" + kProgram + "'; echo \"ended $?\"; sleep 30");
  ASSERT_TRUE(tmux.WaitFor(" F10 Menu  Alt-X Exit  F1 Setup  F2 Save"));
  EXPECT_EQ(tmux.Screen().substr(0, 49), std::string(30, ' ') + "Dustwhistler Setup\n");
  EXPECT_EQ(ReadFile(dir / "DWX.CFG"), std::string(187, '\0'));

  tmux.Keys({"F1"});
  ASSERT_TRUE(tmux.WaitFor("CHAIN.TXT Path (No slash on end)"));
  for (const char* text :
       {"Rattlesnake BBS", "c:\\wwiv", "c:\\doors\\dwx", "wildnet", "42", "g", "c:\\wwiv\\data"}) {
    tmux.Type(text);
    tmux.Keys({"Enter"});
  }
  tmux.Keys({"Down"});  // past the radio buttons, Yes stays marked
  tmux.Type("sheriff");
  ASSERT_TRUE(tmux.WaitFor("*******"));
  EXPECT_EQ(tmux.Screen().find("sheriff"), std::string::npos);
  tmux.Keys({"Enter"});  // on to OK
  tmux.Keys({"Enter"});  // accept
  ASSERT_TRUE(tmux.WaitFor("CHAIN.TXT Path", false));
  EXPECT_EQ(ReadFile(dir / "DWX.CFG"), std::string(187, '\0'));  // not saved yet

  tmux.Keys({"F2"});
  ASSERT_TRUE(tmux.WaitFor("File Saved"));
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("File Saved", false));
  tmux.Keys({"M-x"});
  ASSERT_TRUE(tmux.WaitFor("ended 0"));

  std::string want(187, '\0');
  auto put = [&](size_t offset, const std::string& text) {
    want[offset] = static_cast<char>(text.size());
    want.replace(offset + 1, text.size(), text);
  };
  put(0, "Rattlesnake BBS");
  put(31, "C:\\WWIV");
  put(62, "C:\\DOORS\\DWX");
  put(93, "wildnet");
  put(104, "42");
  put(110, "G");
  put(112, "C:\\WWIV\\DATA");
  put(145, "SHERIFF");
  EXPECT_EQ(ReadFile(dir / "DWX.CFG"), want);
}

TEST(SetupOnTerminalTest, SaveErrorLeavesAUsableTerminalAndThenReports) {
  NEED_TERMINAL();
  TempDir dir;
  WriteFile(dir / "DWX.CFG", std::string(187, '\0'));
  // The shell tells how the program ended and how it left the terminal.
  Tmux tmux(dir.path(), kProgramThenModes);
  ASSERT_TRUE(tmux.WaitFor(" F10 Menu "));
  std::filesystem::remove(dir / "DWX.CFG");
  tmux.Keys({"F2"});
  ASSERT_TRUE(tmux.WaitFor("; done"));
  const std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("DWX.CFG"), std::string::npos) << screen;
  EXPECT_NE(screen.find("ended 2; modes: icanon echo ; done"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("File Saved"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "DWX.CFG"));
}

TEST(SetupOnTerminalTest, ShortFileAtStartUpIsReportedOnARestoredTerminal) {
  NEED_TERMINAL();
  TempDir dir;
  WriteFile(dir / "DWX.CFG", std::string(100, '\0'));
  Tmux tmux(dir.path(), kProgramThenModes);
  ASSERT_TRUE(tmux.WaitFor("; done"));
  const std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("DWX.CFG"), std::string::npos) << screen;
  EXPECT_NE(screen.find("ended 2; modes: icanon echo ; done"), std::string::npos) << screen;
  EXPECT_EQ(ReadFile(dir / "DWX.CFG"), std::string(100, '\0'));
}

// The rows of the screen as the terminal shows them: colours dropped, and the letters drawn from
// the line-drawing set (between SO and SI) as the lines, shades and blocks they show as.
std::vector<std::string> ShownRows(const std::string& escaped) {
  std::vector<std::string> rows(1);
  bool line_set = false;
  for (size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (c == '\x1b' && i + 1 < escaped.size() && escaped[i + 1] == '[') {
      i += 2;
      while (i < escaped.size() && !(escaped[i] >= 0x40 && escaped[i] <= 0x7E)) ++i;
    } else if (c == '\x0e' || c == '\x0f') {
      line_set = c == '\x0e';
    } else if (c == '\n') {
      rows.emplace_back();
    } else if (const char* lines = "lkmjqxtua0"; line_set && std::strchr(lines, c)) {
      static const char* const kShows[] = {"┌", "┐", "└", "┘", "─", "│", "├", "┤", "▒", "█"};
      rows.back() += kShows[std::strchr(lines, c) - lines];
    } else {
      rows.back() += c;
    }
  }
  return rows;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct LocaleCase {
  const char* name;
  const char* lc_all;
  std::string top, bottom;  // rows 2 and 23: the form's frame on the shaded desktop
  std::string chosen;       // a radio item's mark when it is the chosen one
};

class SetupLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

// The Use AR? choice on the form, under the locale of a login with none set and under UTF-8: the
// frame and the desktop show, the chosen item is marked, n and y change the mark, and the value
// saved is the one shown.
TEST_P(SetupLocaleTest, FormShowsItsFrameAndTheChosenUseArWhichIsWhatSaveWrites) {
  NEED_TERMINAL();
  const LocaleCase& lc = GetParam();
  TempDir dir;
  Tmux tmux(dir.path(), std::string("LC_ALL=") + lc.lc_all + " '" + kProgram +
                            "'; echo \"ended $?\"; sleep 30");
  ASSERT_TRUE(tmux.WaitFor(" F10 Menu "));
  tmux.Keys({"F1"});
  ASSERT_TRUE(tmux.WaitFor("CHAIN.TXT Path"));
  const std::string yes = "(" + lc.chosen + ") Yes", no = "(" + lc.chosen + ") No";
  auto expect_use_ar = [&](bool is_yes, const std::string& cursor) {
    const auto rows = ShownRows(tmux.EscapedScreen());
    ASSERT_GE(rows.size(), 13u);
    EXPECT_NE(rows[11].find(is_yes ? yes : "( ) Yes"), std::string::npos) << rows[11];
    EXPECT_NE(rows[12].find(is_yes ? "( ) No" : no), std::string::npos) << rows[12];
    EXPECT_EQ(tmux.Cursor(), cursor);
  };

  const std::string escaped = tmux.EscapedScreen();
  const auto rows = ShownRows(escaped);
  ASSERT_GE(rows.size(), 24u);
  EXPECT_EQ(rows[2], lc.top);
  EXPECT_EQ(rows[23], lc.bottom);
  EXPECT_NE(escaped.find("\x1b[44m"), std::string::npos);  // the blue input lines
  EXPECT_NE(escaped.find("\x1b[46m"), std::string::npos);  // the cyan radio buttons
  expect_use_ar(true, "1 23 4");  // new DWX.CFG: Yes; the cursor in the BBS Name line

  for (int i = 0; i < 7; ++i) tmux.Keys({"Tab"});
  ASSERT_TRUE(tmux.WaitFor("Use AR?"));
  for (int i = 0; i < 100 && tmux.Cursor() != "1 47 11"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  expect_use_ar(true, "1 47 11");
  tmux.Type("n");
  ASSERT_TRUE(tmux.WaitFor(no));
  expect_use_ar(false, "1 47 12");
  tmux.Type("y");
  ASSERT_TRUE(tmux.WaitFor(yes));
  expect_use_ar(true, "1 47 11");
  tmux.Type("n");
  ASSERT_TRUE(tmux.WaitFor(no));
  expect_use_ar(false, "1 47 12");

  tmux.Keys({"Enter"});  // on to the GM Password line
  tmux.Keys({"Enter"});  // on to OK
  tmux.Keys({"Enter"});  // accept
  ASSERT_TRUE(tmux.WaitFor("CHAIN.TXT Path", false));
  tmux.Keys({"F2"});
  ASSERT_TRUE(tmux.WaitFor("File Saved"));
  std::string want(187, '\0');
  want[143] = 1;  // No
  EXPECT_EQ(ReadFile(dir / "DWX.CFG"), want);
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("File Saved", false));

  tmux.Keys({"F1"});  // the form shows the value the record holds
  ASSERT_TRUE(tmux.WaitFor("CHAIN.TXT Path"));
  expect_use_ar(false, "1 23 4");
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("CHAIN.TXT Path", false));
  tmux.Keys({"M-x"});
  ASSERT_TRUE(tmux.WaitFor("ended 0"));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, SetupLocaleTest,
    ::testing::Values(
        // No locale set: ASCII, with the terminal's own line-drawing characters.
        LocaleCase{"Posix", "POSIX",
                   Repeat("▒", 20) + "┌─[█]" + Repeat("─", 11) + " Setup " + Repeat("─", 16) + "┐" +
                       Repeat("▒", 20),
                   Repeat("▒", 20) + "└" + Repeat("─", 38) + "┘" + Repeat("▒", 20), "*"},
        LocaleCase{"Utf8", "C.UTF-8",
                   Repeat("░", 20) + "╔═[■]" + Repeat("═", 11) + " Setup " + Repeat("═", 16) + "╗" +
                       Repeat("░", 20),
                   Repeat("░", 20) + "╚" + Repeat("═", 38) + "╝" + Repeat("░", 20), "•"}),
    [](const ::testing::TestParamInfo<LocaleCase>& p) { return std::string(p.param.name); });

// Which cells of a row of the escaped screen are in reverse video (one byte a cell: ASCII only).
std::string ReversedCells(const std::string& escaped, int row) {
  std::string marks;
  bool reverse = false;
  int y = 0;
  for (size_t i = 0; i < escaped.size() && y <= row; ++i) {
    if (escaped[i] == '\x1b' && i + 1 < escaped.size() && escaped[i + 1] == '[') {
      size_t end = i + 2;
      while (end < escaped.size() && !(escaped[end] >= 0x40 && escaped[end] <= 0x7E)) ++end;
      if (end < escaped.size() && escaped[end] == 'm') {
        const std::string params = escaped.substr(i + 2, end - i - 2);
        size_t from = 0;
        do {
          const size_t to = params.find(';', from);
          const std::string p = params.substr(from, to - from);
          if (p.empty() || p == "0" || p == "27") reverse = false;
          if (p == "7") reverse = true;
          from = to == std::string::npos ? to : to + 1;
        } while (from != std::string::npos);
      }
      i = end;
    } else if (escaped[i] == '\n') {
      ++y;
    } else if (escaped[i] != '\x0e' && escaped[i] != '\x0f' && y == row) {
      marks += reverse ? 'R' : '.';
    }
  }
  return marks;
}

// A terminal without colours: the grey dialog is reversed and its input lines are not, so they
// show; the chosen radio item is marked.
TEST(SetupOnTerminalTest, WithoutColoursTheInputLinesStandOutOfTheForm) {
  NEED_TERMINAL();
  TempDir dir;
  Tmux tmux(dir.path(), "LC_ALL=POSIX TERM=vt100 '" + kProgram + "'; echo \"ended $?\"; sleep 30");
  ASSERT_TRUE(tmux.WaitFor(" F10 Menu "));
  tmux.Keys({"F1"});
  ASSERT_TRUE(tmux.WaitFor("CHAIN.TXT Path"));
  ASSERT_TRUE(tmux.WaitFor("(*) Yes"));
  // Row 4: the form's frame and blank at columns 20 and 21, the BBS Name line from 22 to 53, the
  // form again to its frame at 59.
  const std::string row = ReversedCells(tmux.EscapedScreen(), 4);
  ASSERT_GE(row.size(), 60u);
  EXPECT_EQ(row.substr(20, 40), "RR" + std::string(32, '.') + std::string(6, 'R'));
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("CHAIN.TXT Path", false));
  tmux.Keys({"M-x"});
  ASSERT_TRUE(tmux.WaitFor("ended 0"));
}

}  // namespace
}  // namespace dwx::testing
