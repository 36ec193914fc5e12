// League packets between the built tools: the header dwxpack --own writes, and which packets
// dwxunpk --yes applies.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/character.h"
#include "common/config.h"
#include "testing/game_config.h"
#include "testing/run_program.h"
#include "testing/session.h"
#include "uu/uucode.h"

namespace dwx {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const fs::path kBin = DWX_BIN_DIR;
constexpr int kFileFailed = 3;

void MakeGameDir(const fs::path& dir, const char* node) {
  fs::create_directories(dir);
  ConfigRecord cfg;
  cfg.NetworkName = "DustNet";
  cfg.GamePath = ".";
  cfg.NetworkNode = node;
  testing::WriteConfigFile(dir, cfg);
  fs::create_symlink(kBin / "dwx-uuencode", dir / "UUENCODE.COM");
  fs::create_symlink(kBin / "dwx-uudecode", dir / "UUDECODE.COM");
}

// Runs argv in dir with no input; its exit code, and its output in out.
int RunIn(const fs::path& dir, const std::vector<std::string>& argv, std::string& out) {
  const fs::path file = dir / "run.out";
  const int code = testing::RunProgramInto(argv, dir, file);
  out = ReadFile(file);
  return code;
}

// One whole character record that begins with tag.
std::string R(const std::string& tag) {
  std::string record = tag;
  record.resize(kRecordSize, '\0');
  return record;
}

uint64_t SequenceOf(const std::string& packet) {
  std::smatch m;
  if (!std::regex_search(packet, m, std::regex("\r\nSequence: (\\d+)\r\n"))) return 0;
  return std::stoull(m[1].str());
}

// Node 5 packs its file in sender; node 7 applies what it receives in receiver.
struct PacketOrder : ::testing::Test {
  TempDir root;
  const fs::path sender = root / "sender", receiver = root / "receiver", out = root / "out",
                 in = root / "in";
  std::string output;

  PacketOrder() {
    MakeGameDir(sender, "5");
    MakeGameDir(receiver, "7");
    fs::create_directories(out);
    fs::create_directories(in);
  }

  // Node 5's file holding text, packed; the packet's contents.
  std::string Pack(const std::string& text) {
    WriteFile(sender / "G5.DAT", text);
    EXPECT_EQ(RunIn(sender, {(kBin / "dwxpack").string(), "--own", out.string()}, output), 0)
        << output;
    const std::string packet = ReadFile(out / "G5.UUE");
    fs::remove(out / "G5.UUE");
    return packet;
  }

  // Node 7 given the packet; dwxunpk's exit code, its output in output.
  int Unpack(const std::string& packet) {
    WriteFile(in / "G5.UUE", packet);
    return RunIn(receiver, {(kBin / "dwxunpk").string(), "--yes", in.string()}, output);
  }

  std::string Log() { return ReadFile(receiver / "DWX.LOG"); }
};

TEST_F(PacketOrder, OwnPacketsSayLeagueNodeAndARisingSequenceAndStayPlainUuencode) {
  std::vector<uint64_t> sequences;
  std::string packet;
  for (int n = 0; n < 3; ++n) {
    packet = Pack(R("records " + std::to_string(n)));
    sequences.push_back(SequenceOf(packet));
    ASSERT_TRUE(packet.starts_with("League: DustNet\r\nFrom: 5\r\nSequence: ")) << packet;
    EXPECT_NE(packet.find("\r\nbegin 644 G5.DAT\r\n"), std::string::npos);
  }
  EXPECT_LT(sequences[0], sequences[1]);
  EXPECT_LT(sequences[1], sequences[2]);
  EXPECT_EQ(ReadFile(sender / "SENT.SEQ"), std::to_string(sequences[2]) + "\r\n");

  // Standard uudecode skips the header.
  WriteFile(root / "G5.UUE", packet);
  ASSERT_EQ(RunIn(root.path(), {"uudecode", "-o", "decoded", "G5.UUE"}, output), 0) << output;
  EXPECT_EQ(ReadFile(root / "decoded"), R("records 2"));

  // A restored backup of the game directory, or none of SENT.SEQ: the sequence still rises.
  WriteFile(sender / "SENT.SEQ", std::to_string(sequences[0]) + "\r\n");
  const uint64_t after_backup = SequenceOf(Pack(R("restored")));
  EXPECT_GT(after_backup, sequences[2]);
  fs::remove(sender / "SENT.SEQ");
  EXPECT_GT(SequenceOf(Pack(R("restarted"))), after_backup);
  // A clock set back does not take it back either.
  WriteFile(sender / "SENT.SEQ", "9000000000000000000\r\n");
  EXPECT_EQ(SequenceOf(Pack(R("clock behind"))), 9000000000000000001u);
}

TEST_F(PacketOrder, ReplayedDuplicateReorderedForeignAndUnsequencedPacketsAreRefused) {
  const std::string first = Pack(R("first")), second = Pack(R("second")), third = Pack(R("third"));
  ASSERT_EQ(Unpack(second), 0) << output;
  EXPECT_EQ(ReadFile(receiver / "G5.DAT"), R("second"));
  const std::string s1 = std::to_string(SequenceOf(first)), s2 = std::to_string(SequenceOf(second)),
                    s3 = std::to_string(SequenceOf(third));
  EXPECT_NE(Log().find("Unpacked G5.UUE into G5.DAT, sequence " + s2 + " of node 5."),
            std::string::npos)
      << Log();
  const auto with = [&](const std::string& from, const std::string& to) {
    return std::regex_replace(third, std::regex(from), to);
  };
  struct Case {
    std::string what, packet, told;
  } cases[] = {
      {"duplicate", second, "G5.UUE sequence " + s2 + " is the one applied already"},
      {"older", first, "G5.UUE sequence " + s1 + " is older than sequence " + s2 + " applied"},
      {"another league", with("League: DustNet", "League: OtherNet"),
       "G5.UUE is a packet of the league OtherNet, not of DustNet"},
      {"another sender", with("From: 5", "From: 9"), "G5.UUE comes from node 9"},
      {"damaged header", with("Sequence: \\d+", "Sequence: 12x"), "G5.UUE has a damaged header"},
      {"no header", uucode::EncodeAll(R("unsequenced"), "G5.DAT"),
       "G5.UUE carries no sequence, and node 5 has sent sequence " + s2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Unpack(c.packet), kFileFailed) << output;
    const std::string told = c.told + ": refused; nothing changed.";
    EXPECT_NE(output.find(told), std::string::npos) << output;
    EXPECT_NE(Log().find(told), std::string::npos);
    EXPECT_EQ(ReadFile(receiver / "G5.DAT"), R("second"));
    EXPECT_EQ(ReadFile(in / "G5.UUE"), c.packet);  // the refused packet stays where it is
  }
  ASSERT_EQ(Unpack(third), 0) << output;
  EXPECT_EQ(ReadFile(receiver / "G5.DAT"), R("third"));
  EXPECT_TRUE(std::regex_match(ReadFile(receiver / "APPLIED.SEQ"),
                               std::regex("5 " + s3 + " \\d+ DustNet\r\n")))
      << ReadFile(receiver / "APPLIED.SEQ");

  // Node 5 starts anew on purpose (a new game directory): its packets are newer by the clock.
  fs::remove(sender / "SENT.SEQ");
  ASSERT_EQ(Unpack(Pack(R("anew"))), 0) << output;
  EXPECT_EQ(ReadFile(receiver / "G5.DAT"), R("anew"));
}

TEST_F(PacketOrder, APacketWithoutHeaderIsAppliedUntilItsSenderSendsSequencedOnes) {
  ASSERT_EQ(Unpack(uucode::EncodeAll(R("older version"), "G5.DAT")), 0) << output;
  EXPECT_EQ(ReadFile(receiver / "G5.DAT"), R("older version"));
  EXPECT_FALSE(fs::exists(receiver / "APPLIED.SEQ"));
  ASSERT_EQ(Unpack(Pack(R("upgraded"))), 0) << output;
  EXPECT_EQ(Unpack(uucode::EncodeAll(R("older version"), "G5.DAT")), kFileFailed) << output;
  EXPECT_EQ(ReadFile(receiver / "G5.DAT"), R("upgraded"));
  // The sysop forgets node 5's sequence by removing its line: anything it sends is taken again.
  fs::remove(receiver / "APPLIED.SEQ");
  EXPECT_EQ(Unpack(uucode::EncodeAll(R("older version"), "G5.DAT")), 0) << output;
}

// A line of APPLIED.SEQ that does not read might have been any sender's last sequence: while it is
// there nothing is applied, so no replay slips in, and the line stays for the sysop to mend.
TEST_F(PacketOrder, ADamagedLineOfTheAppliedSequencesStopsEveryPacket) {
  const std::string older = Pack(R("older")), newer = Pack(R("newer"));
  ASSERT_EQ(Unpack(newer), 0) << output;
  const std::string kept = ReadFile(receiver / "APPLIED.SEQ");
  const std::string damaged = "7 12x 1796000000 DustNet\r\n\r\n" + kept;
  WriteFile(receiver / "APPLIED.SEQ", damaged);
  for (const std::string& packet : {older, Pack(R("newest"))}) {
    EXPECT_EQ(Unpack(packet), kFileFailed) << output;
    const std::string told =
        "G5.UUE: line 1 of APPLIED.SEQ does not read, so the last packet applied is not known: "
        "refused; nothing changed.";
    EXPECT_NE(output.find(told), std::string::npos) << output;
    EXPECT_NE(Log().find(told), std::string::npos);
    EXPECT_EQ(ReadFile(receiver / "G5.DAT"), R("newer"));
    EXPECT_EQ(ReadFile(receiver / "APPLIED.SEQ"), damaged);
  }
  WriteFile(receiver / "APPLIED.SEQ", kept);  // the sysop takes the damaged line out
  EXPECT_EQ(Unpack(older), kFileFailed) << output;
  EXPECT_EQ(Unpack(Pack(R("newest"))), 0) << output;
  EXPECT_EQ(ReadFile(receiver / "G5.DAT"), R("newest"));
}

}  // namespace
}  // namespace dwx
