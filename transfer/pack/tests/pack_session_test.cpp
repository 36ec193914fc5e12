#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/character.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "testing/child_process.h"
#include "testing/elsewhere.h"
#include "testing/records.h"
#include "transfer/pack/pack.h"
#include "transfer/shared/tests/tool_fixture.h"

namespace dwx {
namespace {

using namespace transfer_testing;

const std::string kTitle = Title("Dustwhistler UUE Prepration Program");

struct PackTest : ToolFixture, ::testing::Test {
  // A stand-in encoder writing text as <base>UUE into its current directory.
  static Handler Encoder(std::string text) {
    // The name is kept up to and including its first dot: for "G5.DAT" find gives 2, substr(0, 3)
    // is "G5.", and the file written is G5.UUE. A name without a dot would give just "UUE", since
    // npos + 1 is 0.
    return [text](const std::filesystem::path& cwd, std::string_view, std::string_view cmd) {
      std::string name(cmd);
      WriteFile(cwd / (name.substr(0, name.find('.') + 1) + "UUE"), text);
    };
  }
  // Without a handler the encoder writes nothing, which BatchUseFailsWhereThePromptsEndQuietly
  // uses as a failing encoder.
  Result Pack(const std::vector<std::string>& args, const std::string& keys = {},
              Handler handler = {}) {
    return RunTool(RunDwxpack, args, keys, std::move(handler));
  }
};

// The directory check comes before the title is drawn, so the error is the whole output. A
// directory holding just a subdirectory counts as empty, because the check looks for files.
TEST_F(PackTest, WrongTransferDirectoryGivesOnlyTheNetworkError) {
  std::filesystem::create_directory(root / "empty");
  std::filesystem::create_directory(root / "only_dirs");
  std::filesystem::create_directory(root / "only_dirs" / "sub");
  // With a character file present, the empty list of starts comes from the directory check and not
  // from having nothing to pack.
  WriteFile(game / "G5.DAT", "rec");
  const std::vector<std::vector<std::string>> cases = {{},
                                                       {""},
                                                       {(root / "missing").string()},
                                                       {(root / "empty").string()},
                                                       {(root / "only_dirs").string()}};
  for (const auto& args : cases) {
    Result r = Pack(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.output, TransferDirError("DustNet"));
    EXPECT_TRUE(r.starts.empty());
  }
}

TEST_F(PackTest, MissingConfigEndsWithItsMessage) {
  std::filesystem::remove(game / "DWX.CFG");
  WriteFile(net / "x", "");
  Result r = Pack({net.string()});
  EXPECT_EQ(r.code, kExitNotSetUp);
  EXPECT_EQ(r.output, Color(132) + "No config file.\r\n" + kReset);
}

// G5.UUE lies in the game directory to show that the search takes the DAT files alone. The title
// appears here because the transfer directory has already passed its check.
TEST_F(PackTest, NoCharacterFiles) {
  WriteFile(net / "x", "");
  WriteFile(game / "G5.UUE", "");
  Result r = Pack({net.string()});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.output, kTitle + Color(132) + "No Data Files Found!\r\n" + kReset);
}

// Covers a whole successful run: the target is replaced, the 300-character line arrives cut to
// 255, and a second argument has no effect. The encoder's own G5.UUE must be gone from the game
// directory afterwards, while the character file keeps its bytes.
TEST_F(PackTest, PacksAConfirmedFileIntoTheTransferDirectory) {
  WriteFile(game / "G5.DAT", "record bytes");
  WriteFile(net / "G5.UUE", "an older transfer file, longer than the new one");
  const std::string encoded = "begin 644 G5.DAT\r\n" + std::string(300, 'M') + "\r\n`\r\nend\r\n";
  Result r = Pack({net.string(), "ignored"}, "y", Encoder(encoded));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.output,
            kTitle + Listing({"G5.DAT"}) + Prompt("G5.DAT", "Y") + "\r\n" + ClearedRows() + kReset);
  ASSERT_EQ(r.starts.size(), 1u);
  EXPECT_EQ(r.starts[0].program, "UUENCODE.COM");
  EXPECT_EQ(r.starts[0].command_line, "G5.DAT");
  EXPECT_EQ(ReadFile(net / "G5.UUE"),
            "begin 644 G5.DAT\r\n" + std::string(255, 'M') + "\r\n`\r\nend\r\n");
  EXPECT_EQ(Names(net), std::set<std::string>{"G5.UUE"});
  EXPECT_EQ(Names(game), (std::set<std::string>{"DWX.CFG", "G5.DAT"}));
  EXPECT_EQ(ReadFile(game / "G5.DAT"), "record bytes");
}

// The files are created out of order, so the expected listing also fixes the sorting by name.
TEST_F(PackTest, PromptRepeatsUntilYOrNAndNChangesNothing) {
  for (const char* name : {"G3.DAT", "G1.DAT", "G2.DAT"}) WriteFile(game / name, name);
  WriteFile(net / "other.txt", "");
  // q, Enter and the two halves of a cursor key are asked again; n and N decline.
  Result r = Pack({net.string()},
                  "q\r\x1b[An"
                  "N"
                  "n");
  EXPECT_EQ(r.code, 0);
  // The echo is the upper-cased key, so q shows as Q. G1 is asked five times (q, Enter, zero byte,
  // H, n), then G2 and G3 once each. Each question goes back to row 12, which Prompt includes.
  EXPECT_EQ(r.output, kTitle + Listing({"G1.DAT", "G2.DAT", "G3.DAT"}) + Prompt("G1.DAT", "Q") +
                          Prompt("G1.DAT", "\r") + Prompt("G1.DAT", std::string(1, '\0')) +
                          Prompt("G1.DAT", "H") + Prompt("G1.DAT", "N") + Prompt("G2.DAT", "N") +
                          Prompt("G3.DAT", "N") + kReset);
  EXPECT_TRUE(r.starts.empty());
  EXPECT_EQ(Names(net), std::set<std::string>{"other.txt"});
}

// Declining G1 must not end the run: the second key belongs to G2, and the one start recorded is
// for it.
TEST_F(PackTest, HandlesEachFileInTurn) {
  WriteFile(game / "G1.DAT", "1");
  WriteFile(game / "G2.DAT", "2");
  WriteFile(net / "x", "");
  Result r = Pack({net.string()}, "nY", Encoder("data\r\n"));
  EXPECT_EQ(r.code, 0);
  ASSERT_EQ(r.starts.size(), 1u);
  EXPECT_EQ(r.starts[0].command_line, "G2.DAT");
  EXPECT_EQ(Names(net), (std::set<std::string>{"G2.UUE", "x"}));
}

// Ctrl-C arrives as a key at the prompt and ends the run with 255, unlike other unexpected keys,
// which just repeat the question.
TEST_F(PackTest, CtrlCAtThePromptBreaks) {
  WriteFile(game / "G1.DAT", "1");
  WriteFile(net / "x", "");
  EXPECT_EQ(Pack({net.string()}, "\x03").code, 255);
}

// An error while prompting ends the run with 2, but files finished before it stay: G1's packet is
// kept and G2 leaves nothing. The batch use reports the same failure with 3.
TEST_F(PackTest, MissingEncoderOutputIsAnIoErrorAndTouchesNothing) {
  WriteFile(game / "G1.DAT", "1");
  WriteFile(game / "G2.DAT", "2");
  WriteFile(net / "x", "");
  // The encoder works for G1 and writes nothing for G2.
  Handler once = [n = 0](const std::filesystem::path& cwd, std::string_view,
                         std::string_view) mutable {
    if (n++ == 0) WriteFile(cwd / "G1.UUE", "one\r\n");
  };
  Result r = Pack({net.string()}, "yy", once);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("I/O error: cannot open"), std::string::npos);
  EXPECT_EQ(Names(net), (std::set<std::string>{"G1.UUE", "x"}));
  EXPECT_EQ(Names(game), (std::set<std::string>{"DWX.CFG", "G1.DAT", "G2.DAT"}));
}

// Replacing a packet must be all or nothing: whichever file operation fails, the transfer
// directory holds the earlier packet or the new one, whole, and no temporary.
TEST_F(PackTest, AFailedCopyLeavesTheEarlierPacketWhole) {
  WriteFile(game / "G5.DAT", "rec");
  const std::string earlier = "begin 644 G5.DAT\r\n#86)C\r\n`\r\nend\r\n";
  std::string encoded = "begin 644 G5.DAT\r\n";
  // The text comes to 18 + 40 * 63 + 8 = 2546 bytes, more than four of the copy's 512-byte
  // buffers, so faults can also strike in the middle of the copy.
  for (int i = 0; i < 40; ++i) encoded += std::string(61, 'M') + "\r\n";
  encoded += "`\r\nend\r\n";
  // Every file operation in turn fails, as on a full disk, until the run gets through.
  bool completed = false;
  // k moves the fault one operation further per run. The bound keeps a tool that never succeeds
  // from looping forever; the last check then fails.
  for (long k = 1; k < 500 && !completed; ++k) {
    SCOPED_TRACE(k);
    WriteFile(net / "G5.UUE", earlier);
    Handler encoder = [&](const std::filesystem::path& cwd, std::string_view, std::string_view) {
      WriteFile(cwd / "G5.UUE", encoded);
      // Armed after the encoder has written its file, so counting starts with the tool's own work
      // on the result and not with loading the configuration.
      file_faults::FailOperation(k);
    };
    Result r = Pack({net.string()}, "y", encoder);
    // Exit code 0 alone is not enough: with no operation counted, the faults would not have been
    // exercised at all.
    completed = file_faults::OperationCount() > 0 && r.code == 0;
    // Disarmed before the checks and the next round's setup, so a fault not yet used cannot hit
    // them.
    file_faults::Reset();
    const std::string packet = ReadFile(net / "G5.UUE");
    // A failed run may already show the new packet, when the fault comes after the replacement; a
    // completed run must show it.
    EXPECT_TRUE(packet == encoded || (!completed && packet == earlier)) << packet;
    EXPECT_EQ(Names(net), std::set<std::string>{"G5.UUE"});
    if (!completed) {
      EXPECT_EQ(r.code, 2);
    }
    // A failed run can leave the encoder's output behind; removing it gives the next k the same
    // start.
    std::filesystem::remove(game / "G5.UUE");
  }
  EXPECT_TRUE(completed);
}

// Whether a writer gets the character file's lock now.
bool WriterGetsTheLock(const std::filesystem::path& file) {
  // Opened outside the try, so a file that cannot be opened fails the test instead of passing for
  // a held lock. Within it, IoError means that somebody holds the lock.
  File writer(file, File::Mode::ReadWrite);
  try {
    writer.Lock(0);
  } catch (const IoError&) {
    return false;
  }
  writer.Unlock();
  return true;
}

TEST_F(PackTest, TheEncoderReadsTheRolledBackFileWhileNoWriterGetsIn) {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, 4, "Sample BBS");
  const RecordBytes old = EncodeCharacter(rec);
  const auto file = game / "G5.DAT";
  WriteFile(file, std::string(old.begin(), old.end()));
  rec.CharacterName = "Half Written";
  rec.Inventory[1] = 7;
  ASSERT_TRUE(testing::TearRecordWrite(file, 0, rec));
  WriteFile(net / "x", "");
  std::string read;
  bool writer_got_in = true;
  Handler encoder = [&](const std::filesystem::path& cwd, std::string_view, std::string_view cmd) {
    writer_got_in = testing::Elsewhere([&] { return WriterGetsTheLock(file); });  // the encoder
    read = ReadFile(cwd / std::string(cmd));
    WriteFile(cwd / "G5.UUE", "data\r\n");
  };
  Result r = Pack({net.string()}, "y", encoder);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.starts.size(), 1u);
  EXPECT_TRUE(read == std::string(old.begin(), old.end()));
  EXPECT_FALSE(writer_got_in);
  EXPECT_TRUE(WriterGetsTheLock(file));
}

// The process id in a temporary's name decides whether it may go. The answer is "n", so the
// cleaning does not depend on a file being packed, and it covers both directories.
TEST_F(PackTest, TemporariesOfEndedRunsAreRemovedAndOthersKept) {
  testing::ChildProcess ended([] { return 0; });
  // Only after Wait has collected the child does its id stand for an ended process.
  ended.Wait();
  const std::string dead = std::to_string(ended.pid()), alive = std::to_string(::getpid());
  WriteFile(game / "G5.DAT", "rec");
  for (const auto& dir : {game, net}) {
    WriteFile(dir / (".G5.UUE." + dead + ".0.tmp"), "cut");     // a killed run's
    WriteFile(dir / (".G5.UUE." + alive + ".3.tmp"), "going");  // a running one's
    // The id is dead here too, but the name is not that of a packet, so the file stays.
    WriteFile(dir / (".notes." + dead + ".0.tmp"), "not ours");
  }
  Result r = Pack({net.string()}, "n");
  EXPECT_EQ(r.code, 0);
  for (const auto& dir : {game, net}) {
    EXPECT_FALSE(std::filesystem::exists(dir / (".G5.UUE." + dead + ".0.tmp")));
    EXPECT_TRUE(std::filesystem::exists(dir / (".G5.UUE." + alive + ".3.tmp")));
    EXPECT_TRUE(std::filesystem::exists(dir / (".notes." + dead + ".0.tmp")));
  }
}

// Source and target are the same G5.UUE here, so the usual removal of the encoder's output would
// delete the packet itself. No extra file is needed: the current directory already holds some.
TEST_F(PackTest, TransferDirectoryEqualToTheCurrentOneKeepsTheFile) {
  WriteFile(game / "G5.DAT", "rec");
  Result r = Pack({"."}, "y", Encoder("abc\r\n"));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(ReadFile(game / "G5.UUE"), "abc\r\n");
}

// No keys are given because nothing is asked, and the exact output shows that no colour or cursor
// codes are sent. The transfer directory is empty, which the batch use accepts and the prompting
// use does not. G12 is skipped for its longer number.
TEST_F(PackTest, BatchUsePacksOnlyTheOwnFileWithOneLineAFile) {
  SetNode("5");
  for (const char* name : {"G12.DAT", "G5.DAT", "G7.DAT"}) WriteFile(game / name, name);
  Result r = Pack({"--own", net.string()}, "", Encoder("data\r\n"));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.output,
            "Skipped G12.DAT: not this BBS's own file.\r\n"
            "Packed G5.DAT into " +
                net.string() +
                "\\G5.UUE.\r\n"
                "Skipped G7.DAT: not this BBS's own file.\r\n");
  ASSERT_EQ(r.starts.size(), 1u);
  EXPECT_EQ(r.starts[0].command_line, "G5.DAT");
  EXPECT_EQ(Names(net), std::set<std::string>{"G5.UUE"});
}

// A missing directory or configuration ends the prompting use with 0; here both give 3, so a
// calling script can notice. A failed file is named in the output and leaves nothing in the
// transfer directory.
TEST_F(PackTest, BatchUseFailsWhereThePromptsEndQuietly) {
  SetNode("5");
  WriteFile(game / "G5.DAT", "rec");
  // A missing transfer directory, and an encoder that writes nothing.
  Result missing = Pack({"--own", (root / "missing").string()}, "", Encoder("data\r\n"));
  EXPECT_EQ(missing.code, 3);
  EXPECT_EQ(missing.output, "Path to DustNet files not found.\r\n");
  EXPECT_TRUE(missing.starts.empty());
  Result failed = Pack({"--own", net.string()});
  EXPECT_EQ(failed.code, 3);
  EXPECT_NE(failed.output.find("G5.DAT: I/O error"), std::string::npos) << failed.output;
  EXPECT_TRUE(std::filesystem::is_empty(net));
  std::filesystem::remove(game / "DWX.CFG");
  Result no_config = Pack({"--own", net.string()});
  EXPECT_EQ(no_config.code, 3);
  EXPECT_EQ(no_config.output, "No config file.\r\n");
}

// The declined G3 leaves no line. In the prompting use this message goes to the log alone, and the
// batch use prints it as well.
TEST_F(PackTest, EachFilePackedLeavesItsLine) {
  KeepLog("dwxpack");
  WriteFile(game / "G3.DAT", "rec");
  WriteFile(game / "G5.DAT", "rec");
  WriteFile(net / "x", "");
  Result r = Pack({net.string()}, "ny", Encoder("begin 644 G5.DAT\r\nend\r\n"));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{
                "dwxpack[9]: start", "dwxpack[9]: Packed G5.DAT into " + net.string() + "\\G5.UUE.",
                "dwxpack[9]: end: exit code 0 (normal)"}));
}

}  // namespace
}  // namespace dwx
