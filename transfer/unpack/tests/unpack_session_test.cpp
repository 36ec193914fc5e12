#include <gtest/gtest.h>

#include "common/character.h"
#include "platform/exit.h"
#include "transfer/shared/tests/tool_fixture.h"
#include "transfer/shared/transfer_tool.h"
#include "transfer/unpack/unpack.h"

namespace dwx {
namespace {

using namespace transfer_testing;

// Must equal the title in RunDwxunpk letter for letter, since whole outputs are compared.
const std::string kTitle = Title("Dustwhistler UUE Un-archiever Program");

// The start of a transfer file holding name; the stand-in decoders read no further.
std::string Holding(const std::string& name) { return "begin 644 " + name + "\r\n"; }

// What a stand-in decoder gives: whole records, one or two of them.
const std::string kNew(2 * kRecordSize, 'n');

// seen_by_decoder is filled only by the handler that Decoder returns; tests that pass their own
// lambda leave it empty.
struct UnpackTest : ToolFixture, ::testing::Test {
  // A stand-in decoder: writes data as name into its current directory (nothing when empty)
  // and notes what the game directory held when it ran.
  Handler Decoder(std::string name, std::string data) {
    // name and data are captured by value because the handler runs after Decoder has returned.
    return
        [this, name, data](const std::filesystem::path& cwd, std::string_view, std::string_view) {
          seen_by_decoder = Names(game);
          if (!data.empty()) WriteFile(cwd / name, data);
        };
  }
  Result Unpack(const std::vector<std::string>& args, const std::string& keys = {},
                Handler handler = {}) {
    return RunTool(RunDwxunpk, args, keys, std::move(handler));
  }
  std::set<std::string> seen_by_decoder;
};

// No argument, a missing directory and an empty one all end alike, with code 0. The title is not
// in the expected output, so this check comes before the screen is set up.
TEST_F(UnpackTest, WrongTransferDirectoryGivesOnlyTheNetworkError) {
  std::filesystem::create_directory(root / "empty");
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {(root / "missing").string()}, {(root / "empty").string()}}) {
    Result r = Unpack(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.output, TransferDirError("DustNet"));
  }
}

TEST_F(UnpackTest, MissingConfigEndsWithItsMessage) {
  std::filesystem::remove(game / "DWX.CFG");
  WriteFile(net / "G5.UUE", "");
  Result r = Unpack({net.string()}, "y");
  EXPECT_EQ(r.code, kExitNotSetUp);
  EXPECT_EQ(r.output, Color(132) + "No config file.\r\n" + kReset);
  EXPECT_TRUE(r.starts.empty());
}

TEST_F(UnpackTest, NoTransferFilesAmongOthers) {
  // Each name misses G*.UUE in one part: G5.DAT by its extension, X5.UUE by its first letter.
  WriteFile(net / "G5.DAT", "");
  WriteFile(net / "X5.UUE", "");
  Result r = Unpack({net.string()});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.output, kTitle + Color(132) + "No Data Files Found!\r\n" + kReset);
}

TEST_F(UnpackTest, ReplacesTheCharacterFileWithTheDecodedOne) {
  WriteFile(game / "G5.DAT", "old");
  WriteFile(net / "G5.UUE", Holding("G5.DAT"));
  Result r = Unpack({net.string()}, "y", Decoder("G5.DAT", kNew));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.output,
            kTitle + Listing({"G5.UUE"}) + Prompt("G5.UUE", "Y") + ClearedRows() + kReset);
  ASSERT_EQ(r.starts.size(), 1u);
  EXPECT_EQ(r.starts[0].program, (game / "UUDECODE.COM").string());
  // The path is in the command line because the transfer directory is rooted. For a relative one
  // the tool leaves this empty and passes the resolved path as an argument.
  EXPECT_EQ(r.starts[0].command_line, net.string() + "\\G5.UUE");
  EXPECT_EQ(seen_by_decoder.count("G5.DAT"), 0u);  // the old file is out of the way
  EXPECT_EQ(ReadFile(game / "G5.DAT"), kNew);
  // Neither G5.$$$ nor the decoder's working directory may remain after a success.
  EXPECT_EQ(Names(game), (std::set<std::string>{"DWX.CFG", "G5.DAT"}));
  EXPECT_TRUE(std::filesystem::is_empty(net));
}

TEST_F(UnpackTest, FirstImportOfANode) {
  // The begin line is in lower case and still matches G7.DAT, as names are compared without regard
  // to case. With no old file, nothing is put aside.
  WriteFile(net / "G7.UUE", Holding("g7.dat"));
  Result r = Unpack({net.string()}, "Y", Decoder("G7.DAT", kNew));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(ReadFile(game / "G7.DAT"), kNew);
  EXPECT_EQ(Names(game), (std::set<std::string>{"DWX.CFG", "G7.DAT"}));
  EXPECT_TRUE(std::filesystem::is_empty(net));
}

TEST_F(UnpackTest, FailedDecoderLosesNothing) {
  // The message follows the clearing of the lower rows; told before it, the reason on row 13 would
  // be wiped out.
  const std::string message = "\x1b[13;1H" + Color(132) +
                              "No new G5.DAT from G5.UUE; G5.UUE kept for the next run.\r\n" +
                              Color(7);
  // With an old file the tool must rename it back from G5.$$$; without one it must leave no G5.DAT
  // at all.
  for (bool had_old : {true, false}) {
    std::filesystem::remove(game / "G5.DAT");
    if (had_old) WriteFile(game / "G5.DAT", "old");
    WriteFile(net / "G5.UUE", Holding("G5.DAT"));
    Result r = Unpack({net.string()}, "y", Decoder("G5.DAT", ""));
    EXPECT_EQ(r.code, kExitFileFailed);
    EXPECT_EQ(r.output, kTitle + Listing({"G5.UUE"}) + Prompt("G5.UUE", "Y") + ClearedRows() +
                            message + kReset);
    // The transfer file stays, so the next run can try it again.
    EXPECT_EQ(ReadFile(net / "G5.UUE"), Holding("G5.DAT"));
    if (had_old) {
      EXPECT_EQ(ReadFile(game / "G5.DAT"), "old");
      EXPECT_EQ(Names(game), (std::set<std::string>{"DWX.CFG", "G5.DAT"}));
    } else {
      EXPECT_EQ(Names(game), std::set<std::string>{"DWX.CFG"});
    }
  }
}

TEST_F(UnpackTest, EveryFileDeclinedChangesNothing) {
  for (const char* name : {"G1.UUE", "G2.UUE", "G3.UUE"}) WriteFile(net / name, name);
  WriteFile(game / "G1.DAT", "old");
  // Four keys serve three files: "x" is echoed and G1.UUE is asked for again, then "n", "N" and
  // "n" decline one file each.
  Result r = Unpack({net.string()}, "xnNn");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.output, kTitle + Listing({"G1.UUE", "G2.UUE", "G3.UUE"}) + Prompt("G1.UUE", "X") +
                          Prompt("G1.UUE", "N") + Prompt("G2.UUE", "N") + Prompt("G3.UUE", "N") +
                          kReset);
  EXPECT_TRUE(r.starts.empty());
  EXPECT_EQ(Names(net), (std::set<std::string>{"G1.UUE", "G2.UUE", "G3.UUE"}));
  EXPECT_EQ(ReadFile(game / "G1.DAT"), "old");
}

TEST_F(UnpackTest, BatchUseTakesEveryFileAndTellsEach) {
  SetNode("5");
  WriteFile(game / "G7.DAT", "old7");
  WriteFile(game / "G8.DAT", "old8");
  WriteFile(net / "G7.UUE", Holding("G7.DAT"));
  WriteFile(net / "G8.UUE", Holding("G8.DAT"));
  // The begin line names a file that is not G9.DAT, so this one is refused before any decoding.
  WriteFile(net / "G9.UUE", Holding("CHAIN.TXT"));
  // The decoder gives G7.DAT and nothing for G8.
  Handler decoder = [](const std::filesystem::path& cwd, std::string_view, std::string_view cmd) {
    if (cmd.ends_with("G7.UUE")) WriteFile(cwd / "G7.DAT", kNew);
  };
  Result r = Unpack({"--yes", net.string()}, "", decoder);
  EXPECT_EQ(r.code, kExitFileFailed);
  EXPECT_EQ(r.output,
            "Unpacked G7.UUE into G7.DAT.\r\n"
            "No new G8.DAT from G8.UUE; G8.UUE kept for the next run.\r\n"
            "G9.UUE names CHAIN.TXT, not G9.DAT: refused; nothing changed.\r\n");
  // Only G7 and G8 reach the decoder.
  EXPECT_EQ(r.starts.size(), 2u);
  EXPECT_EQ(ReadFile(game / "G7.DAT"), kNew);
  EXPECT_EQ(ReadFile(game / "G8.DAT"), "old8");
  EXPECT_EQ(Names(game), (std::set<std::string>{"DWX.CFG", "G7.DAT", "G8.DAT"}));
  // G7.UUE was removed once its contents were in place; the failed and the refused file both stay.
  EXPECT_EQ(Names(net), (std::set<std::string>{"G8.UUE", "G9.UUE"}));

  // Nothing received is no failure.
  std::filesystem::remove(net / "G8.UUE");
  std::filesystem::remove(net / "G9.UUE");
  // The directory is empty by now, G7.UUE having gone in the run above. In the batch use that
  // gives this plain line and code 0, not the network error that an empty directory gives without
  // the option.
  Result none = Unpack({"--yes", net.string()});
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.output, "No Data Files Found!\r\n");
}

TEST_F(UnpackTest, EachFileUnpackedRefusedOrFailedAndEachRepairLeavesItsLine) {
  KeepLog("dwxunpk");
  // There is no G2.DAT beside it, so the tool puts it back before it offers any file; that is why
  // its line comes first in the log.
  WriteFile(game / "G2.$$$", "kept aside by a run that was killed");
  WriteFile(game / "G4.DAT", "old");
  WriteFile(net / "G4.UUE", Holding("G4.DAT"));
  // G5.UUE names another node's character file, and G6.UUE names its own but gets nothing from the
  // decoder: one refusal and one failure, each with its own reason.
  WriteFile(net / "G5.UUE", Holding("G6.DAT"));
  WriteFile(net / "G6.UUE", Holding("G6.DAT"));
  WriteFile(net / "G7.UUE", Holding("G7.DAT"));
  // One "y" for each transfer file; the repair of G2 asks nothing.
  Result r = Unpack({net.string()}, "yyyy",
                    [](const std::filesystem::path& cwd, std::string_view, std::string_view cmd) {
                      if (cmd.ends_with("G4.UUE")) WriteFile(cwd / "G4.DAT", kNew);
                      if (cmd.ends_with("G7.UUE")) WriteFile(cwd / "G7.DAT", kNew);
                    });
  EXPECT_EQ(r.code, kExitFileFailed);
  // G7 is unpacked after two files went wrong, so a failure does not stop the run; it only sets
  // the exit code at the end.
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{
                "dwxunpk[9]: start",
                "dwxunpk[9]: Put back G2.DAT from G2.$$$, left by an interrupted run.",
                "dwxunpk[9]: Unpacked G4.UUE into G4.DAT.",
                "dwxunpk[9]: G5.UUE names G6.DAT, not G5.DAT: refused; nothing changed.",
                "dwxunpk[9]: No new G6.DAT from G6.UUE; G6.UUE kept for the next run.",
                "dwxunpk[9]: Unpacked G7.UUE into G7.DAT.",
                "dwxunpk[9]: end: exit code 3 (a transfer file was not handled)",
            }));
}

// A peer's begin line and the names found in the transfer directory reach the sysop's screen and
// the log with their control characters shown: they retitle, clear or colour nothing.
TEST_F(UnpackTest, APeersTextIsShownWithItsControlCharacters) {
  KeepLog("dwxunpk");
  // The name begins with G7.DAT, but the whole rest of the line counts, so it does not match and
  // is refused.
  WriteFile(net / "G7.UUE", Holding("G7.DAT\x1b]0;pwned\x07\x1b[2J\x1b[31m FORGED"));
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the 5
  // would become part of \x9b.
  WriteFile(net /
                "G\x1b[2J\x9b"
                "5.UUE",
            Holding("G5.DAT"));
  // Each control byte is expected as \x and two upper-case hex digits, 0x9B included, while the
  // printable characters between them stay as they are.
  const std::string odd = "G\\x1B[2J\\x9B5.UUE";
  const std::string forged =
      "G7.UUE names G7.DAT\\x1B]0;pwned\\x07\\x1B[2J\\x1B[31m FORGED, not G7.DAT: refused; "
      "nothing changed.";
  // The base must be G and digits alone, and that is tested before the name on the begin line, so
  // the G5.DAT inside plays no part.
  const std::string not_character =
      odd + " is not a character file's transfer file; nothing changed.";
  auto failure = [](const std::string& text) {
    return "\x1b[13;1H" + Color(132) + text + "\r\n" + Color(7);
  };
  Result r = Unpack({net.string()}, "yy");
  EXPECT_EQ(r.code, kExitFileFailed);
  EXPECT_EQ(r.output, kTitle + Listing({odd, "G7.UUE"}) + Prompt(odd, "Y") + ClearedRows() +
                          failure(not_character) + Prompt("G7.UUE", "Y") + ClearedRows() +
                          failure(forged) + kReset);
  // Both files were confirmed, yet neither may reach the decoder.
  EXPECT_TRUE(r.starts.empty());
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "dwxunpk[9]: start",
                            "dwxunpk[9]: " + not_character,
                            "dwxunpk[9]: " + forged,
                            "dwxunpk[9]: end: exit code 3 (a transfer file was not handled)",
                        }));
}

}  // namespace
}  // namespace dwx
