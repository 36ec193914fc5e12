#include "common/drop_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "common/chain.h"
#include "common/config.h"
#include "common/console.h"
#include "common/drop_file_lines.h"
#include "platform/exit.h"
#include "platform/file_kinds.h"
#include "testing/child_process.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::TempDir;
using testing::WriteFile;

// The last line gets its end too, so a splitter that made an extra empty line of the final
// terminator would fail the comparisons.
std::string Lines(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string text;
  for (const auto& l : lines) text += l + end;
  return text;
}

// n lines, each "-", with the given ones set (from 1).
std::vector<std::string> Filled(size_t n,
                                std::initializer_list<std::pair<size_t, std::string>> set) {
  std::vector<std::string> lines(n, "-");
  // Positions count from 1 as in the drop file formats, so i must lie in 1..n; the index is not
  // checked.
  for (const auto& [i, v] : set) lines[i - 1] = v;
  return lines;
}

TEST(DropFileLines, EveryLineEndAndTheCap) {
  // The empty third line has to survive: were it dropped, every later line would move up and be
  // read as the wrong field.
  const std::vector<std::string> want{"7", "HANDLE", "", "last"};
  for (const char* end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(end)));
    EXPECT_EQ(SplitDropLines(Lines(want, end), 10), want);
  }
  // Three different ends in one text: CR LF counts once, the lone CR and the lone LF once each,
  // which gives four lines.
  EXPECT_EQ(SplitDropLines("a\r\nb\rc\nd", 10), (std::vector<std::string>{"a", "b", "c", "d"}));
  // Two CR LF pairs in a row hold exactly one empty line between them.
  EXPECT_EQ(SplitDropLines("a\r\n\r\nb", 10), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitDropLines("a\nb\nc\n", 2), (std::vector<std::string>{"a", "b"}));
  const auto capped = SplitDropLines(std::string(1000, 'x') + "\nnext", 10);
  ASSERT_EQ(capped.size(), 2u);
  EXPECT_EQ(capped[0], std::string(kDropLineCap, 'x'));
  EXPECT_EQ(capped[1], "next");
}

TEST(DropFileLines, ACrLfSplitAcrossReadsIsOneLineEnd) {
  DropLineSplitter s(10);
  // The CR ends "one" at once, and the LF that opens the next chunk belongs to it. The CR after
  // "two" is followed by no LF, so the splitter must remember the CR without waiting for its
  // partner.
  s.Feed("one\r");
  s.Feed("\ntwo\r");
  s.Feed("three");
  // "three" has no line end, so Finish is what hands it over.
  s.Finish();
  EXPECT_EQ(s.lines(), (std::vector<std::string>{"one", "two", "three"}));
}

TEST(DropFileLines, NumbersAndDurations) {
  EXPECT_EQ(DropWholeNumber("42"), 42);
  // Reading stops at the first character that is no digit; only text without a leading number
  // gives no value.
  EXPECT_EQ(DropWholeNumber("-3x"), -3);
  EXPECT_EQ(DropWholeNumber("x"), std::nullopt);
  // Too many digits saturate and do not wrap, so a huge number cannot come out as a small or
  // negative one.
  EXPECT_EQ(DropWholeNumber("99999999999999999999999"), INT64_MAX);
  EXPECT_EQ(DropDurationMs("2225.00", 1000), 2225000);
  EXPECT_EQ(DropDurationMs("1.5", 60000), 90000);
  // 2 * 60000 + 0.0833 * 60000 = 120000 + 4998: the fraction counts to the millisecond.
  EXPECT_EQ(DropDurationMs("2.0833", 60000), 124998);
  EXPECT_EQ(DropDurationMs("-2", 60000), -120000);
  EXPECT_EQ(DropDurationMs(".5", 1000), 500);
  EXPECT_EQ(DropDurationMs("", 1000), std::nullopt);
  EXPECT_EQ(DropDurationMs("99999999999999999999", 60000), INT64_MAX);
  EXPECT_EQ(DropLine({" \t 12  "}, 1), "12");
  // A line past the end reads as empty, so a parser can ask for any line of a short file.
  EXPECT_EQ(DropLine({"a"}, 2), "");
}

TEST(DropFileParsers, EachKindAsTheBbsesWriteIt) {
  // WWIV's CHAIN.TXT: LF, CR LF on line 20, seconds as %8ld.00.
  auto chain =
      Filled(37, {{1, "12"}, {2, "SLIM JIM"}, {14, "1"}, {16, "    2225.00"}, {20, "KB\r"}});
  DropFileFacts f = ParseChainTxt(SplitDropLines(Lines(chain), 40));
  EXPECT_EQ(f.user_number, 12);
  EXPECT_EQ(f.handle, "SLIM JIM");
  EXPECT_TRUE(f.ansi);
  EXPECT_EQ(f.time_left_ms, 2225000);
  EXPECT_EQ(f.node, 0);

  auto door = Filled(52, {{4, "3"},
                          {10, "Jim Slim"},
                          {18, "600"},
                          {19, "10"},
                          {20, "GR"},
                          {26, "44"},
                          {36, "SLIMJIM"}});
  f = ParseDoorSys(SplitDropLines(Lines(door, "\r\n"), 52));
  EXPECT_EQ(f.user_number, 44);
  EXPECT_EQ(f.handle, "SLIMJIM");
  EXPECT_TRUE(f.ansi);
  EXPECT_EQ(f.node, 3);
  // 600 seconds and 10 minutes are the same time, so this holds whichever of the two lines is
  // used; the changed input below tells them apart.
  EXPECT_EQ(f.time_left_ms, 600000);
  // Without seconds the minutes count; without an alias the real name; NG is no ANSI.
  door[17] = "";
  door[18] = "7";
  door[35] = "";
  door[19] = "ng";
  f = ParseDoorSys(SplitDropLines(Lines(door), 52));
  EXPECT_EQ(f.time_left_ms, 7 * 60000);
  EXPECT_EQ(f.handle, "Jim Slim");
  EXPECT_FALSE(f.ansi);

  auto door32 = Filled(11, {{1, "2"},
                            {2, "-1"},
                            {4, "ENiGMA 0.0.14"},
                            {5, "9"},
                            {6, "Real"},
                            {7, "Nick"},
                            {9, "45"},
                            {10, "1"},
                            {11, "2"}});
  f = ParseDoor32Sys(SplitDropLines(Lines(door32), 11));
  EXPECT_EQ(f.comm_type, 2);
  EXPECT_EQ(f.comm_handle, -1);
  EXPECT_EQ(f.user_number, 9);
  EXPECT_EQ(f.handle, "Nick");
  EXPECT_EQ(f.time_left_ms, 45 * 60000);
  EXPECT_TRUE(f.ansi);
  EXPECT_EQ(f.node, 2);
  // WWIV writes comm type 0, its socket in line 2 and seconds in line 9.
  door32[0] = "0";
  door32[1] = "7";
  door32[3] = "WWIV 5.8";
  door32[8] = "2700";
  door32[9] = "0";
  f = ParseDoor32Sys(SplitDropLines(Lines(door32), 11));
  EXPECT_EQ(f.comm_type, 0);
  EXPECT_EQ(f.comm_handle, 7);
  EXPECT_EQ(f.time_left_ms, 2700 * 1000);
  EXPECT_FALSE(f.ansi);
}

TEST(DropFileParsers, ACrOnlyChainTxtKeepsTheHandle) {
  const DropFileFacts f = ParseChainTxt(SplitDropLines("5\rBIG AL\rAl\r", 16));
  EXPECT_EQ(f.user_number, 5);
  EXPECT_EQ(f.handle, "BIG AL");
}

TEST(DropFileFinding, KindByNameAndTheNewestInADirectory) {
  EXPECT_EQ(DropFileKindOf("chain.txt"), DropFileKind::ChainTxt);
  EXPECT_EQ(DropFileKindOf("Door.Sys"), DropFileKind::DoorSys);
  EXPECT_EQ(DropFileKindOf("DOOR32.SYS"), DropFileKind::Door32Sys);
  EXPECT_EQ(DropFileKindOf("DORINFO1.DEF"), std::nullopt);

  TempDir dir;
  WriteFile(dir / "door.sys", "");
  WriteFile(dir / "DOOR32.SYS", "");
  WriteFile(dir / "notes.txt", "");
  // Files written in quick succession can have equal times, so the times are set by hand. door.sys
  // goes back one hour, then DOOR32.SYS two, which turns the choice round. notes.txt stays the
  // youngest of all and is never chosen.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(dir / "door.sys", old);
  EXPECT_EQ(FindDropFile(dir.path()), dir / "DOOR32.SYS");
  std::filesystem::last_write_time(dir / "DOOR32.SYS", old - std::chrono::hours(1));
  EXPECT_EQ(FindDropFile(dir.path()), dir / "door.sys");
  // A path to a file is taken as it is, although door.sys beside it is newer.
  EXPECT_EQ(FindDropFile(dir / "DOOR32.SYS"), dir / "DOOR32.SYS");
}

TEST(DropFileFinding, Refusals) {
  TempDir dir;
  std::filesystem::create_directory(dir / "empty");
  std::filesystem::create_directory(dir / "dorinfo");
  WriteFile(dir / "dorinfo" / "DORINFO1.DEF", "BBS\n");
  WriteFile(dir / "DORINFO1.DEF", "BBS\n");
  WriteFile(dir / "drop.txt", "5\nX\n");
  mkfifo((dir / "CHAIN.TXT").c_str(), 0600);
  struct Case {
    std::filesystem::path path;
    std::string says;
  };
  const Case cases[] = {
      {dir / "missing" / "CHAIN.TXT", "cannot read drop file"},
      {dir / "empty", "no drop file (CHAIN.TXT, DOOR.SYS or DOOR32.SYS) in"},
      {dir / "dorinfo",
       "DORINFO1.DEF has no user number; name a CHAIN.TXT, DOOR.SYS or DOOR32.SYS"},
      {dir / "DORINFO1.DEF", "DORINFO1.DEF has no user number"},
      {dir / "drop.txt", "is none of CHAIN.TXT, DOOR.SYS or DOOR32.SYS"},
      {dir / "CHAIN.TXT", "cannot read drop file " + (dir / "CHAIN.TXT").string() +
                              ": it is a FIFO, which a drop file must not be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      FindDropFile(c.path);
      ADD_FAILURE() << "taken";
    } catch (const DropFileError& e) {
      EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
      EXPECT_EQ(e.message.find('\n'), std::string::npos);
    }
  }
}

TEST(DropFileReading, UserNumbersThatCannotServeAreRefused) {
  TempDir dir;
  for (const char* first : {"0", "-4", "32768", "NOBODY", ""}) {
    SCOPED_TRACE(first);
    WriteFile(dir / "CHAIN.TXT", std::string(first) + "\nX\n");
    try {
      ReadDropFile(dir / "CHAIN.TXT");
      ADD_FAILURE() << "taken";
    } catch (const DropFileError& e) {
      EXPECT_NE(e.message.find("no usable user number in line 1 of"), std::string::npos)
          << e.message;
    }
  }
  WriteFile(dir / "CHAIN.TXT", "32767\nX\n");
  EXPECT_EQ(ReadDropFile(dir / "CHAIN.TXT").user_number, 32767);
}

// The peak resident size of this process so far, in KiB.
long PeakKib() {
  // VmHWM is a high-water mark that never falls, so a buffer already freed by the time of the call
  // still counts. The result is -1 when the line cannot be read.
  FILE* f = fopen("/proc/self/status", "r");
  long kib = -1;
  char line[256];
  while (f && fgets(line, sizeof line, f)) {
    if (sscanf(line, "VmHWM: %ld", &kib) == 1) break;
  }
  if (f) fclose(f);
  return kib;
}

// Runs read in a fresh child, whose peak starts at its size at the fork: 0 when it held its
// memory growth under 8 MiB, 4 when it returned false, 5 when it threw, 6 when memory grew.
int PeakGrowthCheck(const std::function<bool()>& read) {
  testing::ChildProcess child([&] {
    const long before = PeakKib();
    try {
      if (!read()) return 4;
    } catch (...) {
      return 5;
    }
    return PeakKib() - before < 8 * 1024 ? 0 : 6;
  });
  return child.Wait();
}

// A real drop file is under 2 KB. One larger than a drop file may be is refused whole at the
// open, in every reader, with the line that says what it is: nothing of it is read, so memory
// stays bounded however large it is.
TEST(DropFileReading, AFileLargerThanADropFileMayBeIsRefusedUnread) {
  TempDir dir;
  std::filesystem::create_directory(dir / "bbs");
  const std::string block(1 << 20, 'x');
  for (const char* name : {"CHAIN.TXT", "DOOR.SYS", "DOOR32.SYS"}) {
    FILE* f = fopen((dir / "bbs" / name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("7\nHANDLE", f);
    for (int i = 0; i < 16; ++i) fwrite(block.data(), 1, block.size(), f);
    fclose(f);
  }
  const std::string too_large = "it is " + std::to_string(8 + 16 * block.size()) +
                                " bytes, more than a drop file may hold (65536)";
  EXPECT_EQ(PeakGrowthCheck([&] {
              testing::Session session(dir.path());
              Console con(session.ctx);
              ConfigRecord cfg;
              cfg.ChainPath = "BBS";
              try {
                ReadChainFile(con, cfg);
              } catch (const IoError& e) {
                return IoErrorReport(e) == "I/O error: cannot open " +
                                               (dir / "bbs" / "CHAIN.TXT").string() + ": " +
                                               too_large;
              }
              return false;
            }),
            0);
  for (const char* name : {"CHAIN.TXT", "DOOR.SYS", "DOOR32.SYS"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path file = dir / "bbs" / name;
    EXPECT_EQ(PeakGrowthCheck([&] {
                try {
                  ReadDropFile(file);
                } catch (const DropFileError& e) {
                  return e.message == "cannot read drop file " + file.string() + ": " + too_large;
                }
                return false;
              }),
              0);
    try {
      FindDropFile(file);
      ADD_FAILURE() << "taken";
    } catch (const DropFileError& e) {
      EXPECT_EQ(e.message, "cannot read drop file " + file.string() + ": " + too_large);
    }
  }
}

// Up to the bound a drop file is read; a byte more, or 20 GB of NUL bytes (sparse), and it is
// refused at once, not after a minute of reading. Anything but a regular file is refused at the
// open, so a file swapped for a FIFO after the search never makes the start wait.
TEST(DropFileReading, OnlyARegularFileWithinTheBoundIsRead) {
  TempDir dir;
  const size_t bound = static_cast<size_t>(RuleOf(FileKind::kDropFile).most_bytes);
  const std::string lines = "7\nHANDLE\n";
  WriteFile(dir / "CHAIN.TXT", lines + std::string(bound - lines.size(), ' '));
  EXPECT_EQ(ReadDropFile(dir / "CHAIN.TXT").handle, "HANDLE");
  const auto refusal = [&] {
    try {
      ReadDropFile(dir / "CHAIN.TXT");
    } catch (const DropFileError& e) {
      return e.message;
    }
    return std::string("taken");
  };
  WriteFile(dir / "CHAIN.TXT", lines + std::string(bound - lines.size() + 1, ' '));
  EXPECT_NE(refusal().find("more than a drop file may hold"), std::string::npos) << refusal();
  WriteFile(dir / "CHAIN.TXT", "");
  std::filesystem::resize_file(dir / "CHAIN.TXT", 20'000'000'000);
  EXPECT_NE(refusal().find("it is 20000000000 bytes"), std::string::npos) << refusal();

  // In a child that the alarm ends should the open wait for a writer.
  std::filesystem::remove(dir / "CHAIN.TXT");
  ASSERT_EQ(mkfifo((dir / "CHAIN.TXT").c_str(), 0600), 0);
  testing::ChildProcess child([&] {
    alarm(20);
    try {
      ReadDropFile(dir / "CHAIN.TXT");
    } catch (const DropFileError& e) {
      return e.message.find("it is a FIFO, which a drop file must not be") != std::string::npos ? 0
                                                                                                : 4;
    }
    return 5;
  });
  child.Wait();
  const int status = child.status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace dwx
