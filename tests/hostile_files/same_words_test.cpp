// Every file of the game planted in a form its kind must not have: the program that meets it
// refuses it in DWX.LOG (or on standard error: the BBS's access programs, and every program of a
// log it cannot write), and dwxcheck reports it as a finding, in the same words; nothing is
// written through it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sysop/sysop_command.h"
#include "testing/game_config.h"
#include "tests/hostile_files/sysop_run.h"

namespace dwx::hostile_test {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

enum class Says { kLog, kError };

struct Case {
  const char* name;  // the file, in the game directory
  const char* form;
  std::function<void(const fs::path& game, const fs::path& elsewhere)> plant;
  std::vector<std::string> program;  // the program that meets it
  std::string keys;
  Says says;
  const char* reason;
};

TEST(PlantedFiles, TheProgramAndTheCheckSayTheSame) {
  const auto fifo = [](const char* name) {
    return [name](const fs::path& game, const fs::path&) {
      ASSERT_EQ(mkfifo((game / name).c_str(), 0600), 0);
    };
  };
  const Case cases[] = {
      {"DWX.LOG",
       "a link",
       [](const fs::path& game, const fs::path& elsewhere) {
         fs::create_symlink(elsewhere / "precious", game / "DWX.LOG");
       },
       {"dwxroster"},
       "",
       Says::kError,
       "it is a symbolic link, which a log must not be"},
      {"DWX.LOG",
       "a second name",
       [](const fs::path& game, const fs::path& elsewhere) {
         fs::create_hard_link(elsewhere / "precious", game / "DWX.LOG");
       },
       {"dwxroster"},
       "",
       Says::kError,
       "it is a hard link (2 names), which a log must not be"},
      {"DWXUNPK.LCK",
       "a FIFO",
       fifo("DWXUNPK.LCK"),
       {"dwxunpk", "--yes", "net"},
       "",
       Says::kLog,
       "it is a FIFO, which a lock file must not be"},
      {"SENT.LCK",
       "a FIFO",
       fifo("SENT.LCK"),
       {"dwxpack", "--own", "net"},
       "",
       Says::kLog,
       "it is a FIFO, which a lock file must not be"},
      {"dwx3.txt",
       "a FIFO",
       fifo("dwx3.txt"),
       {"dwxdoor"},
       "43\r 13\r5",
       Says::kLog,
       "it is a FIFO, which a help text must not be"},
      {"CHAIN.TXT",
       "a FIFO",
       [](const fs::path& game, const fs::path&) {
         fs::remove(game / "CHAIN.TXT");
         ASSERT_EQ(mkfifo((game / "CHAIN.TXT").c_str(), 0600), 0);
       },
       {"dwxdoor"},
       "",
       Says::kLog,
       "it is a FIFO, which a drop file must not be"},
      {"USER.LST",
       "a second name",
       [](const fs::path& game, const fs::path& elsewhere) {
         fs::remove(game / "USER.LST");
         fs::create_hard_link(elsewhere / "precious", game / "USER.LST");
       },
       {"argrant", "USER.LST"},
       "",
       Says::kError,
       "it is a hard link (2 names), which a user list must not be"},
      {"NUMBER.DAT",
       "a link",
       [](const fs::path& game, const fs::path& elsewhere) {
         fs::remove(game / "NUMBER.DAT");
         fs::create_symlink(elsewhere / "precious", game / "NUMBER.DAT");
       },
       {"argrant", "USER.LST"},
       "",
       Says::kError,
       "it is a symbolic link, which a hand-off file must not be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as " + c.form);
    TempDir root;
    const fs::path game = root / "game";
    MakeGame(game);
    ConfigRecord cfg = testing::GameConfig("Dusty Gulch", "5");
    cfg.UseAr = 0;  // Yes: the user list is the BBS's, changed on a save
    testing::WriteConfigFile(game, cfg);
    WriteFile(game / "CHAIN.TXT", "1\r\nJANE\r\n");
    WriteFile(game / "USER.LST", std::string(4 * 1024, '\0'));
    WriteFile(game / "NUMBER.DAT", std::string("\x01\0\x02\0\x05\0", 6));  // a hand-off
    fs::create_directories(game / "net");
    fs::create_directories(root / "elsewhere");
    WriteFile(root / "elsewhere" / "precious", "precious");
    c.plant(game, root / "elsewhere");

    const testing::ProgramOutcome met = RunIn(game, c.program, {}, c.keys);
    EXPECT_NE(met.code, -1) << "it ended";
    const std::string said = c.says == Says::kLog ? ReadFile(game / "DWX.LOG") : met.err;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said << met.out;
    const testing::ProgramOutcome check = RunIn(game, {"dwxcheck"});
    EXPECT_EQ(check.code, kExitAttention) << check.out << check.err;
    EXPECT_NE(check.out.find(std::string(c.name) + ": " + c.reason + "\r\n"), std::string::npos)
        << check.out;
    EXPECT_EQ(ReadFile(root / "elsewhere" / "precious"), "precious");
  }
}

}  // namespace
}  // namespace dwx::hostile_test
