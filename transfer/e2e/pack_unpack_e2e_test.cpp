#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <random>

#include "common/character.h"
#include "common/config.h"
#include "platform/lock_map.h"
#include "store/store.h"
#include "testing/child_process.h"
#include "testing/game_config.h"
#include "testing/records.h"
#include "testing/run_program.h"
#include "testing/session.h"
#include "uu/uucode.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::filesystem::path kBin = DWX_BIN_DIR;
constexpr int kFileFailed = 3;  // the unpack tool's exit code when a file was not handled

// A game directory of node with DWX.CFG and the coder under its DOS name.
void MakeGameDir(const std::filesystem::path& dir, const char* coder_dos, const char* coder,
                 const char* node) {
  std::filesystem::create_directory(dir);
  ConfigRecord cfg;
  cfg.NetworkName = "DustNet";
  cfg.GamePath = ".";
  cfg.NetworkNode = node;
  auto bytes = EncodeConfig(cfg);
  WriteFile(dir / "DWX.CFG", std::string(bytes.begin(), bytes.end()));
  std::filesystem::create_symlink(kBin / coder, dir / coder_dos);
}

// Runs a built tool in dir with keys on its input, its output into screen.out there; returns its
// exit code.
int RunTool(const std::filesystem::path& dir, const char* tool, const std::string& transfer_dir,
            const std::string& keys) {
  return testing::RunProgramInto({(kBin / tool).string(), transfer_dir}, dir, dir / "screen.out",
                                 keys);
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

// Node 5 sends its file from sender, node 7 receives it into receiver, over net.
struct TwoBoards {
  TempDir root;
  const std::filesystem::path sender = root / "sender", receiver = root / "receiver",
                              net = root / "net";
  TwoBoards() {
    MakeGameDir(sender, "UUENCODE.COM", "dwx-uuencode", "5");
    MakeGameDir(receiver, "UUDECODE.COM", "dwx-uudecode", "7");
    std::filesystem::create_directory(net);
    WriteFile(net / "README", "");
  }
};

TEST(TransferEndToEnd, PackOnOneBoardUnpackOnAnother) {
  const TwoBoards boards;
  const auto& [root, sender, receiver, net] = boards;
  const std::string records = SampleFile();
  WriteFile(sender / "G5.DAT", records);
  WriteFile(receiver / "G5.DAT", std::string(kRecordSize, '\0'));  // an older copy

  ASSERT_EQ(RunTool(sender, "dwxpack", net.string(), "y"), 0) << ReadFile(sender / "screen.out");
  EXPECT_EQ(ReadFile(sender / "G5.DAT"), records);
  EXPECT_FALSE(std::filesystem::exists(sender / "G5.UUE"));
  std::string transfer = ReadFile(net / "G5.UUE");
  EXPECT_NE(transfer.find("\r\nbegin 644 G5.DAT\r\n"), std::string::npos) << transfer;

  ASSERT_EQ(RunTool(receiver, "dwxunpk", net.string(), "Y"), 0)
      << ReadFile(receiver / "screen.out");
  EXPECT_EQ(ReadFile(receiver / "G5.DAT"), records);
  EXPECT_FALSE(std::filesystem::exists(net / "G5.UUE"));
  EXPECT_FALSE(std::filesystem::exists(receiver / "G5.$$$"));

  const auto file = receiver / "G5.DAT";
  ASSERT_EQ(RecordCount(file), 3);
  EXPECT_EQ(testing::RecordAt(file, 0).CharacterName, "Rider 3");
  EXPECT_EQ(testing::RecordAt(file, 2).Cash, 12 * 111);
}

// A writer killed in the middle of a record leaves its journal: the packet carries the file as it
// was before that write, and a file replaced by a received one leaves no journal behind.
TEST(TransferEndToEnd, ATornRecordIsNeitherSentNorKeptByTheReplacedFile) {
  const TwoBoards boards;
  const auto& [root, sender, receiver, net] = boards;
  const std::string records = SampleFile();
  CharacterRecord changed;
  MakeDefaultCharacter(changed, 3, "Sample BBS");
  changed.CharacterName = "Half Written";
  changed.Inventory[1] = 7;
  for (const auto& dir : {sender, receiver}) {
    WriteFile(dir / "G5.DAT", records);
    ASSERT_TRUE(testing::TearRecordWrite(dir / "G5.DAT", 0, changed));
  }

  ASSERT_EQ(RunTool(sender, "dwxpack", net.string(), "y"), 0) << ReadFile(sender / "screen.out");
  const uucode::Decoded sent = uucode::DecodeAll(ReadFile(net / "G5.UUE"));
  ASSERT_TRUE(sent.ok) << sent.error;
  EXPECT_TRUE(sent.data == records);
  EXPECT_FALSE(JournalPending(sender / "G5.DAT"));

  ASSERT_EQ(RunTool(receiver, "dwxunpk", net.string(), "y"), 0)
      << ReadFile(receiver / "screen.out");
  EXPECT_FALSE(JournalPending(receiver / "G5.DAT"));
  EXPECT_EQ(ReadFile(receiver / "G5.DAT"), records);
}

// Every file of dir with its bytes, but for the log the tools write and the unpack lock.
std::map<std::string, std::string> Contents(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    if (e.is_regular_file() && !e.is_symlink() && !name.starts_with("DWX.LOG") &&
        name != locks::kUnpackRun.file) {
      files[name] = ReadFile(e.path());
    }
  }
  return files;
}

TEST(TransferEndToEnd, TransferFileThatGivesNoCharacterFileChangesNothing) {
  struct Case {
    std::string name, transfer, screen_says;
  } cases[] = {
      // Damaged in transit: the file is kept, and the decoder's reason goes to the log.
      {"G5.UUE", "begin 644 G5.DAT\r\n#86)C\r\n", "uudecode: G5.UUE: the data ends"},
      {"G5.UUE", "begin 644 G5.DAT\r\nM86)C\r\n`\r\nend\r\n", "data line shorter than its length"},
      {"G5.UUE", "begin 644 G5.DAT\r\n", "G5.UUE kept for the next run."},
      {"G5.UUE", "no data\r\n", "it holds no uuencoded file"},
      // Naming another file than its own: refused before the decoder starts.
      {"G5.UUE", uucode::EncodeAll("stolen", "G7.DAT"), "G5.UUE names G7.DAT, not G5.DAT: refused"},
      {"G5.UUE", uucode::EncodeAll("x", "CHAIN.TXT"), "names CHAIN.TXT, not G5.DAT: refused"},
      {"G5.UUE", uucode::EncodeAll("x", "NUMBER.DAT"), "names NUMBER.DAT"},
      {"G5.UUE", uucode::EncodeAll("x", "dwx1.txt"), "names dwx1.txt"},
      {"G5.UUE", uucode::EncodeAll("x", ".profile"), "names .profile"},
      {"G5.UUE", uucode::EncodeAll("x", "G5.$$$"), "names G5.$$$"},
      // This BBS's own file, which its callers play from, never comes from the network.
      {"G7.UUE", uucode::EncodeAll("stolen", "G7.DAT"), "would replace this BBS's own G7.DAT"},
      {"GX.UUE", uucode::EncodeAll("x", "GX.DAT"), "is not a character file's transfer file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen_says);
    TempDir root;
    const auto receiver = root / "receiver", net = root / "net";
    MakeGameDir(receiver, "UUDECODE.COM", "dwx-uudecode", "7");
    std::filesystem::create_directory(net);
    for (const char* name : {"G5.DAT", "G7.DAT", "CHAIN.TXT", "NUMBER.DAT", "dwx1.txt"}) {
      WriteFile(receiver / name, std::string(kRecordSize, name[1]));
    }
    WriteFile(net / c.name, c.transfer);
    const auto before = Contents(receiver);

    EXPECT_EQ(RunTool(receiver, "dwxunpk", net.string(), "y"), kFileFailed);
    std::string screen = ReadFile(receiver / "screen.out");
    if (c.screen_says.find(": refused") != std::string::npos) {
      EXPECT_NE(ReadFile(receiver / "DWX.LOG").find(c.screen_says), std::string::npos);
    }
    std::filesystem::remove(receiver / "screen.out");
    EXPECT_EQ(Contents(receiver), before);
    EXPECT_EQ(Contents(net), (std::map<std::string, std::string>{{c.name, c.transfer}}));
    const bool decoder_says =
        c.screen_says.starts_with("uudecode:") || c.screen_says.starts_with("data line");
    if (decoder_says) {
      EXPECT_EQ(screen.find(c.screen_says), std::string::npos) << screen;
      EXPECT_NE(ReadFile(receiver / "DWX.LOG").find("UUDECODE.COM: uudecode: G5.UUE: "),
                std::string::npos);
      EXPECT_NE(ReadFile(receiver / "DWX.LOG").find(c.screen_says), std::string::npos);
    } else {
      EXPECT_NE(screen.find(c.screen_says), std::string::npos) << screen;
    }
    // Only a file the decoder failed on waits for the next run; a refused one is not retried.
    const bool refused = c.transfer.find("begin 644 G5.DAT") == std::string::npos;
    EXPECT_EQ(screen.find("kept for the next run") == std::string::npos, refused) << screen;
    // The sysop reads the same in the log.
    const std::string log = ReadFile(receiver / "DWX.LOG");
    EXPECT_NE(log.find(refused ? c.screen_says : "G5.UUE kept for the next run."),
              std::string::npos)
        << log;
  }
}

// Starts tool in dir in a process group of its own, with input from a file.
testing::ChildProcess StartTool(const std::filesystem::path& dir, const char* tool,
                                const std::string& transfer_dir, const std::string& keys) {
  WriteFile(dir / "keys.in", keys);
  testing::ChildProcess::Options options;
  options.program = kBin / tool;
  options.dir = dir;
  options.group = testing::ChildProcess::Group::kOwn;
  options.in = testing::Stdio::File(dir / "keys.in", O_RDONLY);
  options.out = testing::Stdio::File(dir / "screen.out", O_WRONLY | O_CREAT | O_TRUNC);
  options.err = testing::Stdio::Child(1);
  return testing::ChildProcess({tool, transfer_dir}, options);
}

TEST(TransferEndToEnd, TheRunAfterAKilledUnpackPutsTheOldFileBack) {
  TempDir root;
  const auto receiver = root / "receiver", net = root / "net";
  MakeGameDir(receiver, "UUDECODE.COM", "dwx-uudecode", "7");
  std::filesystem::create_directory(net);
  const std::string records = SampleFile();
  const std::string old(kRecordSize, 'o');
  WriteFile(receiver / "G5.DAT", old);
  WriteFile(net / "G5.UUE", uucode::EncodeAll(records, "G5.DAT"));

  // A decoder that has begun its temporary file (in its own directory) when the whole run is
  // killed.
  std::filesystem::remove(receiver / "UUDECODE.COM");
  WriteFile(receiver / "UUDECODE.COM",
            "#!/bin/sh\n: > .G5.DAT.$$.0.tmp\n: > ../decoding\nexec sleep 30\n");
  std::filesystem::permissions(receiver / "UUDECODE.COM", std::filesystem::perms::owner_all);
  {
    testing::Reaper reaper;
    testing::ChildProcess unpack = StartTool(receiver, "dwxunpk", net.string(), "y");
    for (int i = 0; i < 500 && !std::filesystem::exists(receiver / "decoding"); ++i)
      ::usleep(10'000);
    // The test is the reaper of the orphaned decoder too, so the whole group is gone here.
    unpack.Stop();
  }
  ASSERT_TRUE(std::filesystem::exists(receiver / "decoding"));
  ASSERT_FALSE(std::filesystem::exists(receiver / "G5.DAT"));
  ASSERT_TRUE(std::filesystem::exists(receiver / "G5.$$$"));
  std::filesystem::remove(receiver / "decoding");

  // The next run, even one that declines every file, tidies up.
  std::filesystem::remove(receiver / "UUDECODE.COM");
  std::filesystem::create_symlink(kBin / "dwx-uudecode", receiver / "UUDECODE.COM");
  ASSERT_EQ(RunTool(receiver, "dwxunpk", net.string(), "n"), 0);
  std::filesystem::remove(receiver / "screen.out");
  std::filesystem::remove(receiver / "keys.in");
  EXPECT_EQ(Contents(receiver), (std::map<std::string, std::string>{
                                    {"DWX.CFG", ReadFile(receiver / "DWX.CFG")}, {"G5.DAT", old}}));
  EXPECT_NE(ReadFile(receiver / "DWX.LOG").find("Put back G5.DAT from G5.$$$"), std::string::npos);
  for (const auto& e : std::filesystem::directory_iterator(receiver)) {
    EXPECT_FALSE(e.is_directory()) << e.path();  // the decoder's directory went too
  }

  ASSERT_EQ(RunTool(receiver, "dwxunpk", net.string(), "y"), 0);
  EXPECT_EQ(ReadFile(receiver / "G5.DAT"), records);
}

// What the decoder gives becomes the character file only when it is whole records, 1 to 32767 of
// them; the decoder can write little more than that, whatever the transfer file holds.
TEST(TransferEndToEnd, ReceivedFilesOfOtherThanWholeRecordsAreRefused) {
  constexpr int64_t kMaxBytes = 32767 * static_cast<int64_t>(kRecordSize);
  struct Case {
    int64_t payload;
    std::string says;
  } cases[] = {
      {0, "G5.UUE gives 0 bytes, not 1 to 32767 whole records of 1769 bytes: refused"},
      {1000, "G5.UUE gives 1000 bytes, not 1 to 32767"},
      {1770, "G5.UUE gives 1770 bytes, not 1 to 32767"},
      {209'715'200, "G5.UUE gives more than 57964823 bytes, not 1 to 32767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    TempDir root;
    const auto receiver = root / "receiver", net = root / "net";
    MakeGameDir(receiver, "UUDECODE.COM", "dwx-uudecode", "7");
    std::filesystem::create_directory(net);
    const std::string old(kRecordSize, 'o');
    WriteFile(receiver / "G5.DAT", old);
    const std::string transfer = "begin 644 G5.DAT\r\n";
    WriteFile(net / "G5.UUE", transfer);
    // A decoder that writes the payload straight into the file, and tells how far it got.
    std::filesystem::remove(receiver / "UUDECODE.COM");
    WriteFile(receiver / "UUDECODE.COM", "#!/bin/sh\nhead -c " + std::to_string(c.payload) +
                                             " /dev/zero > G5.DAT\nwc -c < G5.DAT > '" +
                                             (root / "reached").string() + "'\n");
    std::filesystem::permissions(receiver / "UUDECODE.COM", std::filesystem::perms::owner_all);
    const auto before = Contents(receiver);

    EXPECT_EQ(RunTool(receiver, "dwxunpk", net.string(), "y"), kFileFailed);
    EXPECT_LE(std::stoll(ReadFile(root / "reached")), kMaxBytes + 1);
    const std::string screen = ReadFile(receiver / "screen.out");
    EXPECT_NE(screen.find(c.says), std::string::npos) << screen;
    EXPECT_NE(ReadFile(receiver / "DWX.LOG").find(c.says), std::string::npos);
    std::filesystem::remove(receiver / "screen.out");
    EXPECT_EQ(Contents(receiver), before);
    EXPECT_EQ(Contents(net), (std::map<std::string, std::string>{{"G5.UUE", transfer}}));
    for (const auto& e : std::filesystem::directory_iterator(receiver)) {
      EXPECT_FALSE(e.is_directory()) << e.path();
    }
  }
}

// With the character files in a directory of their own and the transfer directory named
// relative to the game directory, the decoder still writes where the tool looks.
TEST(TransferEndToEnd, TheDecoderWritesIntoTheGamePath) {
  TempDir root;
  const auto receiver = root / "receiver";
  MakeGameDir(receiver, "UUDECODE.COM", "dwx-uudecode", "7");
  ConfigRecord cfg;
  cfg.NetworkName = "DustNet";
  cfg.GamePath = "DATA";
  cfg.NetworkNode = "7";
  testing::WriteConfigFile(receiver, cfg);
  std::filesystem::create_directory(receiver / "data");
  std::filesystem::create_directory(receiver / "inbound");
  const std::string records = SampleFile();
  WriteFile(receiver / "data" / "G5.DAT", std::string(kRecordSize, 'o'));
  WriteFile(receiver / "inbound" / "G5.UUE", uucode::EncodeAll(records, "G5.DAT"));

  ASSERT_EQ(RunTool(receiver, "dwxunpk", "INBOUND", "y"), 0) << ReadFile(receiver / "screen.out");
  EXPECT_EQ(ReadFile(receiver / "data" / "G5.DAT"), records);
  EXPECT_FALSE(std::filesystem::exists(receiver / "G5.DAT"));
  EXPECT_TRUE(std::filesystem::is_empty(receiver / "inbound"));
  EXPECT_EQ(Contents(receiver / "data"), (std::map<std::string, std::string>{{"G5.DAT", records}}));
  for (const auto& e : std::filesystem::directory_iterator(receiver / "data")) {
    EXPECT_FALSE(e.is_directory()) << e.path();  // nor the decoder's directory
  }
}

}  // namespace
}  // namespace dwx
