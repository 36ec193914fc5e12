// The built door starting the built trading post on a real terminal, under tmux.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "outside/barter/tests/barter_fixture.h"
#include "testing/tmux_pane.h"

namespace dwx::barter_test {
namespace {

using Tmux = testing::TmuxPane;

// Looks every 50 ms for up to 10 seconds, and returns false if the file has not appeared by then.
bool WaitForFile(const std::filesystem::path& path) {
  for (int waited = 0; waited < 10000; waited += 50) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(BarterTerminal, TradesFromTheDoorWithRawKeysAndRestoresTheTerminal) {
  if (!testing::TmuxPane::Installed()) GTEST_SKIP() << "tmux is not installed";
  const std::filesystem::path bin = DWX_BIN_DIR;
  if (!std::filesystem::exists(bin / "dwxdoor")) GTEST_SKIP() << "dwxdoor not built";
  BarterGame game({Character(kCaller, 300)});
  std::filesystem::create_symlink(bin / "barter", game.dir / "BARTER.EXE");
  testing::WriteFile(game.dir / "run.sh", "stty -a > before.txt\n'" + (bin / "dwxdoor").string() +
                                              "'\necho $? > rc.txt.new\nstty -a > after.txt\n"
                                              "mv rc.txt.new rc.txt\nsleep 30\n");
  Tmux tmux;
  ASSERT_EQ(tmux.Run({"new-session", "-d", "-s", "dwx", "-x", "80", "-y", "25", "-c",
                      game.dir.path().string(), "sh run.sh"}),
            0);
  ASSERT_TRUE(tmux.WaitFor("Choice>")) << tmux.Screen();
  tmux.Type("2");
  ASSERT_TRUE(tmux.WaitFor("Dustwhistler Trading Post")) << tmux.Screen();
  tmux.Key("Up");  // one wrong key, scan code and all; the pause waits for the next key
  ASSERT_TRUE(tmux.WaitFor("Press the right keys!1\n3[PAUSE]")) << tmux.Screen();
  tmux.Type("x");
  ASSERT_TRUE(tmux.WaitFor("Choice>\n")) << tmux.Screen();
  tmux.Type("w");  // acts without Enter
  ASSERT_TRUE(tmux.WaitFor("of weapon to buy")) << tmux.Screen();
  tmux.Type("1");
  ASSERT_TRUE(tmux.WaitFor("Menu\n1")) << tmux.Screen();  // the line echoes
  tmux.Key("Enter");
  ASSERT_TRUE(tmux.WaitFor("Weapon bought.")) << tmux.Screen();
  tmux.Type("x");
  // Nothing renders the colour codes here: their digits stand in the text.
  ASSERT_TRUE(tmux.WaitFor("$2603 to spend.")) << tmux.Screen();
  tmux.Type("Q");
  tmux.Key("Enter");
  ASSERT_TRUE(tmux.WaitFor("Look at your")) << tmux.Screen();
  tmux.Type("L");
  ASSERT_TRUE(tmux.WaitFor("On Line Role Playing Adventure")) << tmux.Screen();
  tmux.Type("5");
  ASSERT_TRUE(WaitForFile(game.dir / "rc.txt")) << tmux.Screen();
  EXPECT_EQ(testing::ReadFile(game.dir / "rc.txt"), "0\n");
  const std::string before = testing::ReadFile(game.dir / "before.txt");
  EXPECT_NE(before.find(" echo "), std::string::npos) << before;
  EXPECT_EQ(testing::ReadFile(game.dir / "after.txt"), before);
  EXPECT_EQ(game.Record(0).Cash, 260);
  EXPECT_EQ(game.Record(0).Inventory[1], 1);
}

}  // namespace
}  // namespace dwx::barter_test
