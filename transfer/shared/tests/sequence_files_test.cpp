// The readers and the writer of the league's sequence files and the packet header.

#include "transfer/shared/sequence_files.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/exit.h"
#include "testing/session.h"
#include "transfer/shared/packet_header.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(PacketHeaderTest, OnlyTheTopOfAPacketIsItsHeaderAndEachLineComesOnce) {
  const std::string head = "League: DustNet\r\nFrom: 5\r\nSequence: 42\r\n";
  const std::string begin = "begin 644 G5.DAT\r\n";
  std::string many_lines;
  for (int n = 0; n < kMaxLinesBeforeBegin; ++n) many_lines += "note\r\n";
  struct Case {
    std::string what, top;
    bool present, complete;
    std::string twice;
    bool overlong;
  } cases[] = {
      {"sound", head + begin, true, true, "", false},
      {"LF alone ends a line too", "League: DustNet\nFrom: 5\nSequence: 42\n" + begin, true, true,
       "", false},
      {"none", begin, false, false, "", false},
      {"after the begin line", begin + head, false, false, "", false},
      {"below the lines a header may be in", many_lines + head + begin, false, false, "", false},
      {"two sequences", head + "Sequence: 43\r\n" + begin, true, true, "Sequence:", false},
      {"the same league twice", "League: DustNet\r\n" + head + begin, true, true, "League:", false},
      {"a From: line past the bound",
       "League: DustNet\r\nFrom: " + std::string(300, '5') + "\r\nSequence: 42\r\n" + begin, true,
       true, "", true},
      {"a line cut off at the end of what is read", "League: DustNet\r\nFrom: 5\r\nSequence: 42",
       true, false, "", false},
      {"a long line that is none of the header's",
       head + "X-Note: " + std::string(kMaxBytesBeforeBegin, 'x') + "\r\n" + begin, true, true, "",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PacketHeader h = ParsePacketHeader(c.top);
    EXPECT_EQ(h.present, c.present);
    EXPECT_EQ(h.Complete(), c.complete);
    EXPECT_EQ(h.twice, c.twice);
    EXPECT_EQ(h.overlong, c.overlong);
    if (c.complete && c.twice.empty() && !c.overlong) {
      EXPECT_EQ(*h.league, "DustNet");
      EXPECT_EQ(*h.from, "5");
      EXPECT_EQ(*h.sequence, 42u);
    }
  }
}

// The writer changes the one sender's line and keeps every other line as it was, also those that
// do not read, which are the sysop's to mend.
TEST(SequenceFilesTest, KeepingASequenceChangesOnlyItsSendersLine) {
  TempDir dir;
  WriteFile(dir / "APPLIED.SEQ",
            "9 100 1766700000 DustNet\r\n"
            "5 200 1766700000 DustNet\r\n"
            "\r\n"
            "5 12x 1766700000 DustNet\n"
            "5 300 1766700000 Other Net\r\n"
            "5 250 1766700000 DustNet\r\n");
  KeepAppliedSequence(dir.path(), {"5", 400, 1766800000, "DustNet"});
  EXPECT_EQ(ReadFile(dir / "APPLIED.SEQ"),
            "9 100 1766700000 DustNet\r\n"
            "5 400 1766800000 DustNet\r\n"
            "\r\n"
            "5 12x 1766700000 DustNet\r\n"
            "5 300 1766700000 Other Net\r\n");
  const AppliedSequences read = ReadAppliedSequences(dir.path());
  EXPECT_EQ(read.unread_count, 1u);
  EXPECT_EQ(read.repeated_count, 0u);
  ASSERT_NE(read.Last("5", "DustNet"), nullptr);
  EXPECT_EQ(read.Last("5", "DustNet")->sequence, 400u);
  EXPECT_EQ(read.Last("5", "Other Net")->sequence, 300u);

  // A league that is empty, or begins with a blank, reads back as it was written.
  for (const std::string league : {"", " Dust Net"}) {
    KeepAppliedSequence(dir.path(), {"7", 9, 1, league});
    ASSERT_NE(ReadAppliedSequences(dir.path()).Last("7", league), nullptr) << league;
  }
  // One that would not read back is refused, and nothing is written.
  const std::string before = ReadFile(dir / "APPLIED.SEQ");
  EXPECT_THROW(KeepAppliedSequence(dir.path(), {"7", 9, 1, "Dust\nNet"}), IoError);
  EXPECT_THROW(KeepAppliedSequence(dir.path(), {"7 8", 9, 1, "DustNet"}), IoError);
  EXPECT_EQ(ReadFile(dir / "APPLIED.SEQ"), before);
}

}  // namespace
}  // namespace dwx
