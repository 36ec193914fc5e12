// The built dwxdoor on a real terminal, under tmux: raw mode, arrow keys, the terminal restored.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "door_fixture.h"
#include "testing/tmux_pane.h"

namespace dwx::door_test {
namespace {

using Tmux = testing::TmuxPane;

bool WaitForFile(const std::filesystem::path& path, int timeout_ms = 10000) {
  for (int waited = 0; waited < timeout_ms; waited += 50) {
    if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool WaitForText(const std::filesystem::path& path, const std::string& text,
                 int timeout_ms = 10000) {
  for (int waited = 0; waited < timeout_ms; waited += 50) {
    if (testing::ReadFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ADD_FAILURE() << "not seen: " << text << "\nin: " << testing::ReadFile(path);
  return false;
}

TEST(DoorTerminal, RawKeysArrowKeysAndRestoredTerminal) {
  if (!testing::TmuxPane::Installed()) GTEST_SKIP() << "tmux is not installed";
  testing::TempDir dir;
  WriteGameDir(dir.path());
  testing::WriteFile(dir / "run.sh",
                     "stty -a > before.txt\n"
                     "'" DWX_BIN_DIR
                     "/dwxdoor'\n"
                     "echo $? > rc.txt.new\n"
                     "stty -a > after.txt\n"
                     "mv rc.txt.new rc.txt\n"
                     "sleep 30\n");
  Tmux tmux;
  ASSERT_EQ(tmux.Run({"new-session", "-d", "-s", "dwx", "-x", "80", "-y", "25", "-c",
                      dir.path().string(), "sh run.sh"}),
            0);
  ASSERT_TRUE(tmux.WaitFor("Choice>")) << tmux.Screen();
  const std::filesystem::path log = dir / "screen.log";
  ASSERT_EQ(tmux.Run({"pipe-pane", "-t", "dwx", "cat > '" + log.string() + "'"}), 0);

  tmux.Type("3");  // no Enter: the key acts at once
  ASSERT_TRUE(tmux.WaitFor("Damage Points:")) << tmux.Screen();
  tmux.Type("x");
  ASSERT_TRUE(tmux.WaitFor("Roll Modifier:")) << tmux.Screen();
  tmux.Type("x");
  ASSERT_TRUE(tmux.WaitFor("<None>")) << tmux.Screen();
  tmux.Type("x");
  ASSERT_TRUE(tmux.WaitFor("Choice>")) << tmux.Screen();

  // An arrow key is one wrong key: the scolding, then its scan code is taken by the pause and
  // the menu comes again.
  tmux.Key("Up");
  ASSERT_TRUE(WaitForText(log,
                          "Come On! Press the right keys!\r\n\x03"
                          "3[PAUSE]\x1b[2J"));
  const std::string logged = testing::ReadFile(log);
  EXPECT_EQ(logged.find("Come On!"), logged.rfind("Come On!"));

  tmux.Type("4");
  ASSERT_TRUE(tmux.WaitFor("Return to Main Menu")) << tmux.Screen();
  tmux.Type("1a3");
  ASSERT_TRUE(tmux.WaitFor("1a3")) << tmux.Screen();  // the choice line echoes
  tmux.Key("Enter");
  ASSERT_TRUE(tmux.WaitFor("On Line Role Playing Adventure")) << tmux.Screen();

  tmux.Type("5");
  ASSERT_TRUE(WaitForFile(dir / "rc.txt")) << tmux.Screen();
  EXPECT_EQ(testing::ReadFile(dir / "rc.txt"), "0\n");
  const std::string before = testing::ReadFile(dir / "before.txt");
  EXPECT_NE(before.find(" echo "), std::string::npos) << before;
  EXPECT_EQ(testing::ReadFile(dir / "after.txt"), before);
}

// The door rendering for the terminal itself: each screen starts at the top, in colours or none.
TEST(DoorTerminal, AnsiAndPlainScreensStartAtTheTop) {
  if (!Tmux::Installed()) GTEST_SKIP() << "tmux is not installed";
  for (const char* mode : {"ansi", "plain"}) {
    SCOPED_TRACE(mode);
    testing::TempDir dir;
    WriteGameDir(dir.path());
    testing::WriteFile(dir / "run.sh", std::string("'" DWX_BIN_DIR "/dwxdoor' --colour ") + mode +
                                           " --charset utf8\nsleep 30\n");
    Tmux tmux;
    ASSERT_EQ(tmux.Run({"new-session", "-d", "-s", "dwx", "-x", "80", "-y", "25", "-e",
                        "LC_ALL=C.UTF-8", "-c", dir.path().string(), "sh run.sh"}),
              0);
    ASSERT_TRUE(tmux.WaitFor("Choice>")) << tmux.Screen();
    tmux.Type("3");  // the sheet, after the menu that ends far down
    ASSERT_TRUE(tmux.WaitFor("Damage Points:")) << tmux.Screen();
    const std::string screen = tmux.Screen();
    EXPECT_EQ(screen.rfind("Test BBS, WildNet @7\nUser Number: 5 User Name: JOHN DOE\n", 0), 0u)
        << screen;
    tmux.Type("xxx5");
  }
}

}  // namespace
}  // namespace dwx::door_test
