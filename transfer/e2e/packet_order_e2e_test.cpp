// League packets between the built tools: the header dwxpack --own writes, which packets
// dwxunpk --yes applies, and how both and dwxcheck read the sequence files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "common/character.h"
#include "common/config.h"
#include "testing/child_process.h"
#include "testing/game_config.h"
#include "testing/run_program.h"
#include "testing/session.h"
#include "transfer/shared/sequence_files.h"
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

// Runs argv in dir with no input; its exit code (-1 when it had to be stopped), and its output in
// out.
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

  // A packet of node 5 with these header lines.
  static std::string Packet(const std::string& header, const std::string& records) {
    return header + uucode::EncodeAll(records, "G5.DAT");
  }
  static std::string Header(uint64_t sequence) {
    return "League: DustNet\r\nFrom: 5\r\nSequence: " + std::to_string(sequence) + "\r\n";
  }

  // dwxcheck run in dir: its exit code, and the lines it says of the sequence files.
  int Check(const fs::path& dir, std::vector<std::string>& lines) {
    const int code = RunIn(dir, {(kBin / "dwxcheck").string()}, output);
    lines.clear();
    const std::regex line_end("\r\n");
    for (std::sregex_token_iterator it(output.begin(), output.end(), line_end, -1), end; it != end;
         ++it) {
      const std::string line = *it;
      if (line.starts_with("SENT.SEQ") || line.starts_with("APPLIED.SEQ")) lines.push_back(line);
    }
    return code;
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
  const uint64_t ahead = MicrosecondsNow() + 3'600'000'000;  // an hour
  WriteFile(sender / "SENT.SEQ", std::to_string(ahead) + "\r\n");
  EXPECT_EQ(SequenceOf(Pack(R("clock behind"))), ahead + 1);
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
      {"two sequences", with("(Sequence: \\d+\r\n)", "$1$1"),
       "G5.UUE has a damaged header: two Sequence: lines"},
      {"a second sender", with("From: 5\r\n", "From: 5\r\nFrom: 9\r\n"),
       "G5.UUE has a damaged header: two From: lines"},
      {"a header line past its bound",
       with("League: DustNet", "League: DustNet" + std::string(300, ' ')),
       "G5.UUE has a damaged header"},
      // On a shared inbound anybody may put a file of node 5's name there: the largest sequence
      // there is would shut node 5 out for good.
      {"far ahead of the clock", with("Sequence: \\d+", "Sequence: 18446744073709551615"),
       "G5.UUE sequence 18446744073709551615 is more than a day ahead of this BBS's clock"},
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

// One table of what APPLIED.SEQ may hold, run through the unpack tool and the check: each line
// the check calls unreadable stops every packet, and each the check takes is the one the unpack
// tool goes by.
TEST_F(PacketOrder, TheUnpackToolAndTheCheckReadTheAppliedSequencesAlike) {
  const uint64_t now = MicrosecondsNow();
  const std::string bad_lines = [] {
    std::string text;
    for (int n = 0; n < 10; ++n) text += "bad " + std::to_string(n) + "\r\n";
    return text;
  }();
  const auto not_read = [](int line, const std::string& shown) {
    return "APPLIED.SEQ: line " + std::to_string(line) +
           " does not read, so no packet is applied until it is mended or removed: \"" + shown +
           "\".";
  };
  const auto stopped_at = [](int line) {
    return "G5.UUE: line " + std::to_string(line) +
           " of APPLIED.SEQ does not read, so the last packet applied is not known";
  };
  struct Case {
    std::string what, applied;
    uint64_t sequence;
    std::vector<std::string> found;  // what the check says
    std::string refused;             // what the unpack tool says, or nothing: applied
  } cases[] = {
      {"sound", "5 1000 1766700000 DustNet\r\n9 2000 1766700000 Other Net\r\n", now, {}, ""},
      {"a time past 64 bits",
       "5 1000 99999999999999999999 DustNet\r\n",
       now,
       {not_read(1, "5 1000 99999999999999999999 DustNet")},
       stopped_at(1)},
      {"a time below zero",
       "5 1000 -1 DustNet\r\n",
       now,
       {not_read(1, "5 1000 -1 DustNet")},
       stopped_at(1)},
      {"a node that is no number",
       "9 1 1 DustNet\r\nG5 1000 1 DustNet\r\n",
       now,
       {not_read(2, "G5 1000 1 DustNet")},
       stopped_at(2)},
      // The line a BBS with an empty Network Name writes, and the same with its blank taken off.
      {"an empty league", "8 1000 1766700000 \r\n9 1000 1766700000\r\n", now, {}, ""},
      {"blanks and tabs between the fields",
       "  5\t1000   1766700000 DustNet\r\n",
       1000,
       {},
       "G5.UUE sequence 1000 is the one applied already"},
      {"blank lines and no line end at the end",
       "\r\n \t \r\n5 1000 1 DustNet",
       1000,
       {},
       "G5.UUE sequence 1000 is the one applied already"},
      {"a sender twice: the larger sequence counts",
       "5 3000 1 DustNet\r\n5 1000 1 DustNet\r\n",
       2000,
       {"APPLIED.SEQ: line 2: node 5 of league \"DustNet\" again, after line 1."},
       "G5.UUE sequence 2000 is older than sequence 3000 applied"},
      {"control characters",
       "5 1000 1\x1b[2J DustNet\r\n",
       now,
       {not_read(1, "5 1000 1\\x1B[2J DustNet")},
       stopped_at(1)},
      {"a long line, shown in part",
       "5 1000 1 DustNet\r\n" + std::string(100'000, 'x'),
       now,
       {not_read(2, std::string(40, 'x') + "... (100000 bytes)")},
       stopped_at(2)},
      {"many lines that do not read",
       bad_lines,
       now,
       {not_read(1, "bad 0"), not_read(2, "bad 1"), not_read(3, "bad 2"), not_read(4, "bad 3"),
        not_read(5, "bad 4"), not_read(6, "bad 5"), not_read(7, "bad 6"), not_read(8, "bad 7"),
        "APPLIED.SEQ: 2 more lines do not read."},
       stopped_at(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(receiver / "G5.DAT");
    WriteFile(receiver / "APPLIED.SEQ", c.applied);
    std::vector<std::string> found;
    EXPECT_EQ(Check(receiver, found), c.found.empty() ? 0 : 1) << output;
    EXPECT_EQ(found, c.found) << output;
    const int code = Unpack(Packet(Header(c.sequence), R("records")));
    if (c.refused.empty()) {
      EXPECT_EQ(code, 0) << output;
      EXPECT_EQ(ReadFile(receiver / "G5.DAT"), R("records"));
    } else {
      EXPECT_EQ(code, kFileFailed) << output;
      EXPECT_NE(output.find(c.refused + ": refused; nothing changed."), std::string::npos)
          << output;
      EXPECT_FALSE(fs::exists(receiver / "G5.DAT"));
      EXPECT_EQ(ReadFile(receiver / "APPLIED.SEQ"), c.applied);
    }
  }
}

// A sequence file that is no file of the game's is refused by the tool that reads it, at once
// and with nothing written, and the check and DWX.LOG say of it what the tool says.
TEST_F(PacketOrder, ASequenceFileThatIsNotWhatItMustBeIsRefusedAndTold) {
  const std::string kept = "elsewhere\r\n";
  struct Form {
    std::string what;
    std::function<void(const fs::path&)> plant;
  } forms[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a symbolic link", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"a hard link (2 names)",
       [&](const fs::path& p) {
         WriteFile(root / "other", kept);
         fs::create_hard_link(root / "other", p);
       }},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
  };
  const auto refusal = [](const std::string& form) {
    return "it is " + form + ", which a sequence file must not be";
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    // SENT.SEQ: nothing packed, nothing sent.
    {
      TempDir dir;
      const fs::path game = dir / "game", outbox = dir / "out";
      MakeGameDir(game, "5");
      fs::create_directories(outbox);
      WriteFile(game / "G5.DAT", R("records"));
      form.plant(game / "SENT.SEQ");
      EXPECT_EQ(RunIn(game, {(kBin / "dwxpack").string(), "--own", outbox.string()}, output),
                kFileFailed)
          << output;
      const std::string told =
          "cannot open " + (game / "." / "SENT.SEQ").string() + ": " + refusal(form.what);
      EXPECT_NE(output.find(told), std::string::npos) << output;
      EXPECT_NE(ReadFile(game / "DWX.LOG").find(told), std::string::npos);
      EXPECT_TRUE(fs::is_empty(outbox));
      std::vector<std::string> found;
      EXPECT_EQ(Check(game, found), 1);
      EXPECT_EQ(found, std::vector<std::string>{"SENT.SEQ: " + refusal(form.what) + "."});
    }
    // APPLIED.SEQ: nothing applied.
    fs::remove_all(receiver / "APPLIED.SEQ");
    WriteFile(receiver / "G5.DAT", R("old"));
    form.plant(receiver / "APPLIED.SEQ");
    const std::string packet = Packet(Header(MicrosecondsNow()), R("new"));
    EXPECT_EQ(Unpack(packet), kFileFailed) << output;
    const std::string told = "G5.UUE: I/O error: cannot open " +
                             (receiver / "." / "APPLIED.SEQ").string() + ": " + refusal(form.what);
    EXPECT_NE(output.find(told), std::string::npos) << output;
    EXPECT_NE(Log().find(told), std::string::npos);
    EXPECT_EQ(ReadFile(receiver / "G5.DAT"), R("old"));
    EXPECT_EQ(ReadFile(in / "G5.UUE"), packet);
    std::vector<std::string> found;
    EXPECT_EQ(Check(receiver, found), 1);
    EXPECT_EQ(found, std::vector<std::string>{"APPLIED.SEQ: " + refusal(form.what) + "."});
    if (fs::exists(root / "other")) {
      EXPECT_EQ(ReadFile(root / "other"), kept);
      fs::remove(root / "other");
    }
  }
  // A received packet reached through a symbolic link: refused the same way, before anything is
  // decoded.
  fs::remove_all(receiver / "APPLIED.SEQ");
  WriteFile(root / "elsewhere.UUE", Packet(Header(MicrosecondsNow()), R("linked")));
  fs::remove(in / "G5.UUE");
  fs::create_symlink(root / "elsewhere.UUE", in / "G5.UUE");
  EXPECT_EQ(RunIn(receiver, {(kBin / "dwxunpk").string(), "--yes", in.string()}, output),
            kFileFailed);
  EXPECT_NE(output.find("G5.UUE: I/O error: cannot open " + (in / "G5.UUE").string() +
                        ": it is a symbolic link, which a transfer file must not be"),
            std::string::npos)
      << output;
  EXPECT_EQ(ReadFile(receiver / "G5.DAT"), R("old"));
  EXPECT_TRUE(fs::is_symlink(in / "G5.UUE"));
  fs::remove(in / "G5.UUE");

  // Larger than a sequence file may be: refused whole, never read.
  fs::remove_all(receiver / "APPLIED.SEQ");
  WriteFile(receiver / "APPLIED.SEQ", "5 1 1 DustNet\r\n");
  fs::resize_file(receiver / "APPLIED.SEQ", 100 << 20);
  EXPECT_EQ(Unpack(Packet(Header(MicrosecondsNow()), R("new"))), kFileFailed) << output;
  const std::string too_large =
      "it is 104857600 bytes, more than a sequence file may hold (4194304)";
  EXPECT_NE(output.find(too_large), std::string::npos) << output;
  std::vector<std::string> found;
  EXPECT_EQ(Check(receiver, found), 1);
  EXPECT_EQ(found, std::vector<std::string>{"APPLIED.SEQ: " + too_large + "."});
}

// A SENT.SEQ at the last sequence there is, or so far ahead of the clock that every other BBS
// refuses what follows it: nothing is packed, with one line that says why, and the check warns.
TEST_F(PacketOrder, NoPacketFollowsASequenceThatNoOtherBbsWouldTake) {
  const uint64_t now = MicrosecondsNow();
  for (const uint64_t last : {UINT64_MAX, UINT64_MAX - 1, now + 2 * kMostAheadOfClockUs}) {
    SCOPED_TRACE(last);
    const std::string sent = std::to_string(last) + "\r\n";
    WriteFile(sender / "SENT.SEQ", sent);
    WriteFile(sender / "G5.DAT", R("records"));
    EXPECT_EQ(RunIn(sender, {(kBin / "dwxpack").string(), "--own", out.string()}, output),
              kFileFailed);
    const std::string why =
        "holds sequence " + std::to_string(last) +
        (last == UINT64_MAX ? ", the last there is"
                            : ", more than a day ahead of the clock, which the other BBSes refuse");
    EXPECT_EQ(output, "G5.DAT not packed: SENT.SEQ " + why +
                          ". Remove SENT.SEQ once the clock is right.\r\n");
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_FALSE(fs::exists(sender / "G5.UUE"));
    EXPECT_EQ(ReadFile(sender / "SENT.SEQ"), sent);
    std::vector<std::string> found;
    EXPECT_EQ(Check(sender, found), 1);
    EXPECT_EQ(found, std::vector<std::string>{
                         "SENT.SEQ: " + why +
                         ": dwxpack packs nothing until it is removed (once the clock is right)."});
  }
  fs::remove(sender / "SENT.SEQ");
  EXPECT_GT(SequenceOf(Pack(R("records"))), now);
}

// A line of a packet before its begin line is read no further than the header's bound, and a
// packet larger than a transfer file may be is refused whole: dwxunpk's memory stays small.
TEST_F(PacketOrder, AHugeLineBeforeBeginTakesNoMemory) {
  const auto unpack_peak_kib = [&](const std::string& header, int64_t line, bool applied) {
    WriteFile(in / "G5.UUE", header);
    if (line > 0) {
      fs::resize_file(in / "G5.UUE", static_cast<uintmax_t>(header.size() + line));  // NULs
      std::ofstream(in / "G5.UUE", std::ios::binary | std::ios::app)
          << "\r\n" + uucode::EncodeAll(R("huge"), "G5.DAT");
    }
    testing::ChildProcess::Options options;
    options.dir = receiver;
    options.in = testing::Stdio::Null();
    options.out = options.err = testing::Stdio::Pipe();
    testing::ChildProcess child({(kBin / "dwxunpk").string(), "--yes", in.string()}, options);
    std::string err;
    output.clear();
    EXPECT_TRUE(child.ReadToEnd(&output, &err, 60'000));
    EXPECT_EQ(child.Wait(), applied ? 0 : kFileFailed) << output << err;
    return child.usage().ru_maxrss;
  };
  const long plain = unpack_peak_kib(Packet(Header(MicrosecondsNow()), R("plain")), 0, true);
  ASSERT_EQ(ReadFile(receiver / "G5.DAT"), R("plain"));
  const long line = unpack_peak_kib(Header(MicrosecondsNow()) + "X-Note: ", 48 << 20, true);
  EXPECT_EQ(ReadFile(receiver / "G5.DAT"), R("huge"));
  EXPECT_LT(line, plain + 16 * 1024) << "KiB at most, against " << plain;
  const long huge =
      unpack_peak_kib(Header(MicrosecondsNow()) + "X-Note: ", int64_t{1} << 30, false);
  EXPECT_NE(output.find("more than a transfer file may hold (268435456)"), std::string::npos)
      << output;
  EXPECT_LT(huge, plain + 16 * 1024);
}

}  // namespace
}  // namespace dwx
