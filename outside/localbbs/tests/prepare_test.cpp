#include "outside/localbbs/prepare.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/chain.h"
#include "platform/file.h"
#include "testing/session.h"

namespace dwx::localbbs {
namespace {

namespace fs = std::filesystem;

// Text after the last newline is dropped, so "a\nb" gives just "a". A CR would stay at the end of
// its line and fail the exact comparisons.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// A wrong size is recorded as a failure, but decoding goes on with the file cut or padded with
// zeros to kConfigSize, so the copy stays within both buffers.
ConfigRecord ReadConfig(const fs::path& file) {
  const std::string bytes = testing::ReadFile(file);
  EXPECT_EQ(bytes.size(), kConfigSize);
  std::array<uint8_t, kConfigSize> raw{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), raw.size()), raw.begin());
  return DecodeConfig(raw);
}

// Just two of the helper programs are installed, so tests can see both linked and absent ones. The
// first help directory does not exist, which makes the search go on to the second.
class LocalBbsPrepare : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(root / "bin");
    fs::create_directory(root / "help");
    testing::WriteFile(root / "bin" / "chargen", "");
    testing::WriteFile(root / "bin" / "dwx-uuencode", "");
    for (const std::string& name : HelpFileNames())
      testing::WriteFile(root / "help" / name, "text of " + name + "\r\n");
    inst.programs_dir = root / "bin";
    inst.help_dirs = {root / "nowhere", root / "help"};
  }
  testing::TempDir root;
  Installation inst;
};

TEST_F(LocalBbsPrepare, NewGameDirectory) {
  const fs::path game = root / "game";
  EXPECT_TRUE(PrepareGameDir(game, inst));

  const ConfigRecord cfg = ReadConfig(game / "DWX.CFG");
  // The length of the temporary path depends on the machine, so both outcomes are allowed for: up
  // to 30 characters the path itself, beyond that the current directory.
  const std::string expect_path = game.string().size() <= 30 ? game.string() : ".";
  EXPECT_EQ(cfg.BbsName, "Dusty Trails BBS");
  EXPECT_EQ(cfg.ChainPath, expect_path);
  EXPECT_EQ(cfg.GamePath, expect_path);
  EXPECT_EQ(cfg.NetworkName, "WildNet");
  EXPECT_EQ(cfg.NetworkNode, "1");
  EXPECT_EQ(cfg.ArLetter, "R");
  EXPECT_EQ(cfg.DataPath, expect_path);
  EXPECT_EQ(cfg.UseAr, 1);
  EXPECT_EQ(cfg.GmPassword, "");

  const std::string chain = testing::ReadFile(game / "CHAIN.TXT");
  const auto lines = Lines(chain);
  // Stops the test here on a wrong count, since the fixed indexes below would otherwise read past
  // the end.
  ASSERT_EQ(lines.size(), 37u);
  EXPECT_EQ(lines[14], "0");
  EXPECT_EQ(lines[19], "KB");
  const auto parsed = ParseChainText(chain);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->ChainUserNumber, 1);
  EXPECT_EQ(parsed->ChainUserName, "SYSOP");

  for (const std::string& name : HelpFileNames())
    EXPECT_EQ(testing::ReadFile(game / name), "text of " + name + "\r\n");
  EXPECT_EQ(fs::read_symlink(game / "CHARGEN.EXE"), root / "bin" / "chargen");
  EXPECT_EQ(fs::read_symlink(game / "UUENCODE.COM"), root / "bin" / "dwx-uuencode");
  // symlink_status looks at the link itself; a plain exists would also be false for a dangling
  // link and so miss one.
  EXPECT_FALSE(fs::exists(fs::symlink_status(game / "BARTER.EXE")));  // not built yet
}

TEST_F(LocalBbsPrepare, LaterRunsKeepTheGameAndLinkWhatIsNew) {
  const fs::path game = root / "game";
  PrepareGameDir(game, inst);
  ConfigRecord cfg = ReadConfig(game / "DWX.CFG");
  cfg.BbsName = "Changed";
  const auto bytes = EncodeConfig(cfg);
  testing::WriteFile(game / "DWX.CFG", std::string(bytes.begin(), bytes.end()));
  testing::WriteFile(game / "dwx1.txt", "edited\r\n");
  // This leaves CHARGEN.EXE dangling, while the target of UUENCODE.COM stays. After the switch to
  // bin2 the first must be linked anew, and the second must still point into bin because a working
  // link is kept.
  fs::remove(root / "bin" / "chargen");
  fs::create_directory(root / "bin2");
  testing::WriteFile(root / "bin2" / "chargen", "");
  testing::WriteFile(root / "bin2" / "barter", "");
  inst.programs_dir = root / "bin2";

  EXPECT_FALSE(PrepareGameDir(game, inst));
  EXPECT_EQ(ReadConfig(game / "DWX.CFG").BbsName, "Changed");
  EXPECT_EQ(testing::ReadFile(game / "dwx1.txt"), "edited\r\n");
  EXPECT_EQ(fs::read_symlink(game / "CHARGEN.EXE"), root / "bin2" / "chargen");  // was broken
  EXPECT_EQ(fs::read_symlink(game / "BARTER.EXE"), root / "bin2" / "barter");
  EXPECT_EQ(fs::read_symlink(game / "UUENCODE.COM"), root / "bin" / "dwx-uuencode");
}

// What has the name of a file it would make is left as it is, a link or a FIFO too: nothing is
// made through a link, nothing waits on a FIFO, and the door refuses them with what they are.
TEST_F(LocalBbsPrepare, WhatIsThereIsNeitherWrittenThroughNorReplaced) {
  const fs::path game = root / "game";
  fs::create_directory(game);
  fs::create_symlink(root / "made", game / "CHAIN.TXT");
  ASSERT_EQ(mkfifo((game / "DWX.CFG").c_str(), 0600), 0);
  EXPECT_FALSE(PrepareGameDir(game, inst));
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "made")));
  EXPECT_TRUE(fs::is_symlink(game / "CHAIN.TXT"));
  EXPECT_TRUE(fs::is_fifo(game / "DWX.CFG"));
  EXPECT_EQ(testing::ReadFile(game / "dwx1.txt"), "text of dwx1.txt\r\n");  // the rest is made
}

TEST_F(LocalBbsPrepare, ForABbsMakesAConfigThatPlaysAndNoDropFile) {
  // The parent "bbs" does not exist either, so the call has to create both levels.
  const fs::path game = root / "bbs" / "game";
  const PrepareReport report = PrepareSysopGameDir(game, inst);

  EXPECT_TRUE(report.made_config);
  const auto demo = EncodeConfig(DemoConfig(game));
  EXPECT_EQ(testing::ReadFile(game / "DWX.CFG"), std::string(demo.begin(), demo.end()));
  EXPECT_EQ(report.config.GamePath, DemoConfig(game).GamePath);
  EXPECT_FALSE(fs::exists(game / "CHAIN.TXT"));
  EXPECT_EQ(report.copied, HelpFileNames());
  for (const std::string& name : HelpFileNames())
    EXPECT_EQ(testing::ReadFile(game / name), "text of " + name + "\r\n");
  EXPECT_EQ(report.linked, (std::vector<std::string>{"CHARGEN.EXE", "UUENCODE.COM"}));
  EXPECT_EQ(fs::read_symlink(game / "CHARGEN.EXE"), root / "bin" / "chargen");
  // The programs not installed are named, so the sysop learns what the directory lacks.
  std::vector<std::string> missing;
  for (const char* program : {"barter", "argrant", "arrevoke", "dwx-uudecode"})
    missing.push_back((root / "bin" / program).string());
  // Missing programs are reported by full path in a fixed order, unlike the linked ones, which go
  // by their names in the game directory.
  EXPECT_EQ(report.missing, missing);
}

TEST_F(LocalBbsPrepare, ForABbsAgainChangesNothingThatExists) {
  const fs::path game = root / "game";
  // With these four added to the fixture's two, the first run links everything and nothing is left
  // to report as missing.
  for (const char* program : {"barter", "argrant", "arrevoke", "dwx-uudecode"})
    testing::WriteFile(root / "bin" / program, "");
  PrepareSysopGameDir(game, inst);
  testing::WriteFile(game / "DWX.CFG", std::string(kConfigSize, 'x'));  // as dwxsetup filled it
  testing::WriteFile(game / "dwx2.txt", "the sysop's own\r\n");
  fs::remove(game / "dwx7.txt");
  fs::remove(game / "ARGRANT.EXE");
  // The lower-case file must count as ARGRANT.EXE being present, so no link may appear next to it.
  // BARTER.EXE below is the opposite case: the name exists, but its target does not, so it is
  // replaced.
  testing::WriteFile(game / "argrant.exe", "the BBS's own program");  // another spelling
  fs::remove(game / "BARTER.EXE");
  fs::create_symlink(root / "gone", game / "BARTER.EXE");

  const PrepareReport again = PrepareSysopGameDir(game, inst);
  EXPECT_FALSE(again.made_config);
  EXPECT_EQ(again.copied, std::vector<std::string>{"dwx7.txt"});
  EXPECT_EQ(again.linked, std::vector<std::string>{"BARTER.EXE"});  // was broken
  EXPECT_TRUE(again.missing.empty());
  EXPECT_EQ(testing::ReadFile(game / "DWX.CFG"), std::string(kConfigSize, 'x'));
  EXPECT_EQ(testing::ReadFile(game / "dwx2.txt"), "the sysop's own\r\n");
  EXPECT_EQ(testing::ReadFile(game / "argrant.exe"), "the BBS's own program");
  EXPECT_FALSE(fs::exists(fs::symlink_status(game / "ARGRANT.EXE")));
  EXPECT_EQ(fs::read_symlink(game / "BARTER.EXE"), root / "bin" / "barter");

  // The repairs of the second run must themselves be recognised, which leaves a third run with
  // nothing to do.
  const PrepareReport third = PrepareSysopGameDir(game, inst);
  EXPECT_TRUE(third.copied.empty() && third.linked.empty() && third.missing.empty());
}

TEST(LocalBbsConfig, LongPathsBecomeTheCurrentDirectory) {
  EXPECT_EQ(DemoConfig("/games/dw").GamePath, "/games/dw");
  EXPECT_EQ(DemoConfig("/games/dustwhistler/abcdefghij").GamePath,  // 30 characters
            "/games/dustwhistler/abcdefghij");
  // One character more makes 31, and all three paths fall back together.
  const ConfigRecord cfg = DemoConfig("/games/dustwhistler/abcdefghijk");
  EXPECT_EQ(cfg.GamePath, ".");
  EXPECT_EQ(cfg.ChainPath, ".");
  EXPECT_EQ(cfg.DataPath, ".");
}

}  // namespace
}  // namespace dwx::localbbs
