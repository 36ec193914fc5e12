#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "common/character.h"
#include "common/character_file.h"
#include "common/config.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::filesystem::path kBin = DWX_BIN_DIR;

// A game directory with DWX.CFG and the coder under its DOS name.
void MakeGameDir(const std::filesystem::path& dir, const char* coder_dos, const char* coder) {
  std::filesystem::create_directory(dir);
  ConfigRecord cfg;
  cfg.NetworkName = "DustNet";
  cfg.GamePath = ".";
  cfg.NetworkNode = "5";
  auto bytes = EncodeConfig(cfg);
  WriteFile(dir / "DWX.CFG", std::string(bytes.begin(), bytes.end()));
  std::filesystem::create_symlink(kBin / coder, dir / coder_dos);
}

// Runs a built tool in dir with keys on its input; returns its exit code.
int RunTool(const std::filesystem::path& dir, const char* tool, const std::string& transfer_dir,
            const std::string& keys) {
  std::string cmd = "cd '" + dir.string() + "' && printf '" + keys + "' | '" +
                    (kBin / tool).string() + "' '" + transfer_dir + "' > '" +
                    (dir / "screen.out").string() + "' 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SampleFile() {
  std::string file;
  for (int user : {3, 0, 12}) {
    CharacterRecord rec;
    MakeDefaultCharacter(rec, static_cast<int16_t>(user), "Sample BBS");
    rec.CharacterName = "Rider " + std::to_string(user);
    rec.Cash = static_cast<int16_t>(user * 111);
    RecordBytes bytes = EncodeCharacter(rec);
    file.append(bytes.begin(), bytes.end());
  }
  std::mt19937 gen(9);  // bytes of every value in the free slot's unused string tails
  for (size_t i = kRecordSize + 100; i < kRecordSize + 300; ++i) file[i] = static_cast<char>(gen());
  return file;
}

TEST(TransferEndToEnd, PackOnOneBoardUnpackOnAnother) {
  TempDir root;
  const auto sender = root / "sender", receiver = root / "receiver", net = root / "net";
  MakeGameDir(sender, "UUENCODE.COM", "dwx-uuencode");
  MakeGameDir(receiver, "UUDECODE.COM", "dwx-uudecode");
  std::filesystem::create_directory(net);
  WriteFile(net / "README", "");

  const std::string records = SampleFile();
  WriteFile(sender / "G5.DAT", records);
  WriteFile(receiver / "G5.DAT", std::string(kRecordSize, '\0'));  // an older copy

  ASSERT_EQ(RunTool(sender, "dwxpack", net.string(), "y"), 0) << ReadFile(sender / "screen.out");
  EXPECT_EQ(ReadFile(sender / "G5.DAT"), records);
  EXPECT_FALSE(std::filesystem::exists(sender / "G5.UUE"));
  std::string transfer = ReadFile(net / "G5.UUE");
  EXPECT_EQ(transfer.substr(0, 18), "begin 644 G5.DAT\r\n");

  ASSERT_EQ(RunTool(receiver, "dwxunpk", net.string(), "Y"), 0)
      << ReadFile(receiver / "screen.out");
  EXPECT_EQ(ReadFile(receiver / "G5.DAT"), records);
  EXPECT_FALSE(std::filesystem::exists(net / "G5.UUE"));
  EXPECT_FALSE(std::filesystem::exists(receiver / "G5.$$$"));

  const auto file = receiver / "G5.DAT";
  ASSERT_EQ(RecordCount(file), 3);
  EXPECT_EQ(ReadRecord(file, 0).CharacterName, "Rider 3");
  EXPECT_EQ(ReadRecord(file, 2).Cash, 12 * 111);
}

TEST(TransferEndToEnd, TransferFileThatGivesNoCharacterFileKeepsTheOldOne) {
  struct Case {
    std::string transfer, decoder_says;
  } cases[] = {
      {"begin 644 G5.DAT\r\nM86)C\r\n", "uudecode: G5.UUE: the data ends"},  // no closing lines
      {"begin 644 G5.$$$\r\n#86)C\r\n`\r\nend\r\n", "refusing to write \"G5.$$$\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decoder_says);
    TempDir root;
    const auto receiver = root / "receiver", net = root / "net";
    MakeGameDir(receiver, "UUDECODE.COM", "dwx-uudecode");
    std::filesystem::create_directory(net);
    const std::string old(kRecordSize, 'o');
    WriteFile(receiver / "G5.DAT", old);
    WriteFile(net / "G5.UUE", c.transfer);

    ASSERT_EQ(RunTool(receiver, "dwxunpk", net.string(), "y"), 0);
    EXPECT_EQ(ReadFile(receiver / "G5.DAT"), old);
    EXPECT_FALSE(std::filesystem::exists(receiver / "G5.$$$"));
    EXPECT_EQ(ReadFile(net / "G5.UUE"), c.transfer);
    std::string screen = ReadFile(receiver / "screen.out");
    EXPECT_NE(screen.find("G5.UUE kept for the next run."), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.decoder_says), std::string::npos) << screen;
  }
}

}  // namespace
}  // namespace dwx
