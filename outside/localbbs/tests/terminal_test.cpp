// localbbs on a real terminal, under tmux: each screen of the game starts at the top.

#include <gtest/gtest.h>

#include <string>

#include "testing/tmux_pane.h"

namespace {

using dwx::testing::TmuxPane;

TEST(LocalBbsTerminal, TheCreatorsSkillListStartsAtTheTop) {
  if (!TmuxPane::Installed()) GTEST_SKIP() << "tmux is not installed";
  dwx::testing::TempDir root;
  TmuxPane tmux;
  ASSERT_EQ(
      tmux.Run({"new-session", "-d", "-s", "dwx", "-x", "80", "-y", "25", "-e", "LC_ALL=C.UTF-8",
                DWX_BIN_DIR "/localbbs '" + (root / "game").string() + "'; sleep 30"}),
      0);
  ASSERT_TRUE(tmux.WaitFor("Choice>")) << tmux.Screen();
  tmux.Type("1");
  ASSERT_TRUE(tmux.WaitFor("<Q>uit and abort")) << tmux.Screen();
  tmux.Type("b");  // after the creator's menu, which ends half-way down
  ASSERT_TRUE(tmux.WaitFor("quit back to main menu.")) << tmux.Screen();
  const std::string screen = tmux.Screen();
  EXPECT_EQ(screen.rfind(" 1: Agriculture    2: Ambidexterity", 0), 0u) << screen;
  tmux.Type("q");
  tmux.Key("Enter");
  ASSERT_TRUE(tmux.WaitFor("<Q>uit and abort")) << tmux.Screen();
  tmux.Type("q");
  ASSERT_TRUE(tmux.WaitFor("Choice>")) << tmux.Screen();
  tmux.Type("5");
}

}  // namespace
