// The built dwxedit on a real terminal, under tmux, in a UTF-8 locale and in the POSIX one: the
// screens as the sysop reads them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor/tests/editor_fixture.h"
#include "testing/tmux_pane.h"

namespace dwx::testing {
namespace {

struct Locale {
  const char* name;
  bool utf8;
};

void PrintTo(const Locale& l, std::ostream* os) { *os << l.name; }

class EditorOnATerminal : public EditorTest, public ::testing::WithParamInterface<Locale> {};

TEST_P(EditorOnATerminal, ScreensAreRenderedForTheTerminal) {
  if (!TmuxPane::Installed()) GTEST_SKIP() << "tmux is not installed";
  const Locale locale = GetParam();
  WriteConfig();
  WriteRecords({Character(11, "Jos\x82 Ortega")});
  WriteFile(dir / "run.sh",
            std::string("LC_ALL=") + locale.name + " '" DWX_BIN_DIR "/dwxedit'\nsleep 30\n");
  TmuxPane tmux;
  // The terminal itself shows UTF-8; only the editor's locale differs, as after "su - bbs".
  ASSERT_EQ(tmux.Run({"new-session", "-d", "-s", "dwx", "-x", "80", "-y", "25", "-e",
                      "LC_ALL=C.UTF-8", "-c", dir.path().string(), "sh run.sh"}),
            0);
  ASSERT_TRUE(tmux.WaitFor("Enter the Gamemasters Password:")) << tmux.Screen();
  tmux.Type("SECRET");
  tmux.Key("Enter");
  ASSERT_TRUE(tmux.WaitFor("Choice>")) << tmux.Screen();
  const std::string screen = tmux.Screen();
  // The sheet starts at the top although the password screen left the cursor far down.
  EXPECT_EQ(screen.rfind("Dusty Gulch, WildNet @1\n", 0), 0u) << screen;
  // Colours, not their codes' digits; every menu line on one row.
  EXPECT_NE(screen.find("\nUser Number: 11 User Name: User 11\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("3User Number"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\n<C>hange stats  R<e>name Character <B>uy/sell Skills  <M>oney\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find('\x03'), std::string::npos);
  EXPECT_EQ(screen.find("\x1b["), std::string::npos);
  const bool shown_right = screen.find("Character Name: Jos\u00e9 Ortega\n") != std::string::npos;
  EXPECT_EQ(shown_right, locale.utf8) << screen;

  if (locale.utf8) {  // typed UTF-8 is stored as code page 437
    tmux.Type("e");
    ASSERT_TRUE(tmux.WaitFor("Enter a name for this character.")) << tmux.Screen();
    tmux.Type("Zo\u00e9");
    tmux.Key("Enter");
    ASSERT_TRUE(tmux.WaitFor("Character Name: Zo\u00e9\n")) << tmux.Screen();
    tmux.Type("S");
  }
  tmux.Type("Q");
  ASSERT_TRUE(tmux.WaitFor("Returning to Dusty Gulch")) << tmux.Screen();
  if (locale.utf8) {
    EXPECT_EQ(ReadRecords()[0].CharacterName, "Zo\x82");
  }
}

// A record whose texts hold terminal commands (a peer's file, say): on the sysop's terminal they
// are shown as \xNN and do nothing, neither retitle the window nor clear the screen.
TEST_F(EditorTest, RecordTextsCannotCommandTheSysopsTerminal) {
  if (!TmuxPane::Installed()) GTEST_SKIP() << "tmux is not installed";
  WriteConfig();
  CharacterRecord rec = Character(11, "\x1b]0;pwned\x07Rose\x1b[2J");
  rec.Race = "Apache\x1b[H\x1b[1;31m";
  WriteRecords({rec});
  WriteFile(dir / "run.sh", "'" DWX_BIN_DIR "/dwxedit'\nsleep 30\n");
  TmuxPane tmux;
  ASSERT_EQ(tmux.Run({"new-session", "-d", "-s", "dwx", "-x", "80", "-y", "25", "-e",
                      "LC_ALL=C.UTF-8", "-c", dir.path().string(), "sh run.sh"}),
            0);
  tmux.Run({"select-pane", "-t", "dwx", "-T", "sysop"});
  ASSERT_TRUE(tmux.WaitFor("Enter the Gamemasters Password:")) << tmux.Screen();
  tmux.Type("SECRET");
  tmux.Key("Enter");
  ASSERT_TRUE(tmux.WaitFor("Choice>")) << tmux.Screen();
  const std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("Character Name: \\x1B]0;pwned\\x07Rose\\x1B[2J\n"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Race: Apache\\x1B[H\\x1B[1;31m Height"), std::string::npos) << screen;
  EXPECT_EQ(screen.rfind("Dusty Gulch, WildNet @1\n", 0), 0u) << screen;  // not cleared
  EXPECT_EQ(tmux.Output({"display", "-p", "-t", "dwx", "#{pane_title}"}), "sysop\n");
  tmux.Type("Q");
  ASSERT_TRUE(tmux.WaitFor("Returning to Dusty Gulch")) << tmux.Screen();
}

INSTANTIATE_TEST_SUITE_P(Locales, EditorOnATerminal,
                         ::testing::Values(Locale{"C.UTF-8", true}, Locale{"POSIX", false}),
                         [](const ::testing::TestParamInfo<Locale>& l) {
                           return std::string(l.param.utf8 ? "Utf8" : "Posix");
                         });

}  // namespace
}  // namespace dwx::testing
