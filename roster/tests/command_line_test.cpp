// The program itself: --help and --version on standard output with nothing else done, a bad
// option refused with the usage on standard error.

#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/session.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;

struct Ran {
  int code;
  std::string out, err;
};

Ran RunIn(const TempDir& dir, const std::string& args) {
  const std::string command = "cd '" + dir.path().string() + "' && " DWX_BIN_DIR "/dwxroster " +
                              args + " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  Ran ran{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir / "out.txt"),
          ReadFile(dir / "err.txt")};
  std::filesystem::remove(dir / "out.txt");
  std::filesystem::remove(dir / "err.txt");
  return ran;
}

TEST(RosterCommand, HelpVersionAndRefusals) {
  TempDir dir;
  const Ran help = RunIn(dir, "--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: dwxroster", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  const Ran version = RunIn(dir, "--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("dwxroster (Dustwhistler) ", 0), 0u) << version.out;
  for (const char* bad : {"--bogus", "--format pdf", "--sort"}) {
    const Ran refused = RunIn(dir, bad);
    EXPECT_EQ(refused.code, 64) << bad;
    EXPECT_EQ(refused.out, "") << bad;
    EXPECT_NE(refused.err.find("Usage: dwxroster"), std::string::npos) << bad;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "nothing else done, not even a log";
}

}  // namespace
}  // namespace dwx
