/*
 * Pins down the exact bytes Console sends and the state it keeps, then how it treats typed input,
 * and last the timing and content of the title splash. The ConsoleTest fixture ties a Console to a
 * scripted session in a temporary directory; Take hands over the output so far and empties it, so
 * a check sees just what came since the previous Take. The splash tests set or replace the clock,
 * so the wait can be measured in milliseconds.
 */
#include "common/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/title_image.h"
#include "platform/exit.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::Session;
using testing::TempDir;

const std::string kEsc = "\x1b";

// Members are built in declaration order: session needs the path from dir, and con needs ctx from
// session. Do not reorder them.
class ConsoleTest : public ::testing::Test {
 protected:
  explicit ConsoleTest(std::string input = {})
      : session(dir.path(), std::move(input)), con(session.ctx) {}
  std::string Take() {
    std::string out = session.Output();
    session.out.out.clear();
    return out;
  }
  TempDir dir;
  Session session;
  Console con;
};

TEST_F(ConsoleTest, InitialState) {
  EXPECT_TRUE(con.state.BreakCheck);
  EXPECT_EQ(con.state.CurrentForeground, 7);
  EXPECT_EQ(con.state.CurrentBackground, 0);
  EXPECT_FALSE(con.state.BlinkOn);
  EXPECT_EQ(con.state.TextAttr, 7);
}

TEST_F(ConsoleTest, ScreenSequences) {
  con.ClearScreen();
  EXPECT_EQ(Take(), kEsc + "[2J");
  con.ClearToEol();
  EXPECT_EQ(Take(), kEsc + "[K");
}

// GotoXY takes column then row, while the sequence carries the row first: (31, 12) becomes
// [12;31H. Positions outside columns 1 to 80 and rows 1 to 25 send nothing, marked here by
// nullptr.
TEST_F(ConsoleTest, GotoXYRange) {
  struct Case {
    int x, y;
    const char* sent;
  };
  const Case cases[] = {
      {1, 5, "[5;1H"},  {80, 25, "[25;80H"}, {1, 1, "[1;1H"}, {31, 12, "[12;31H"},
      {0, 5, nullptr},  {81, 5, nullptr},    {5, 0, nullptr}, {5, 26, nullptr},
      {-1, 3, nullptr}, {3, 300, nullptr},
  };
  for (const auto& c : cases) {
    con.GotoXY(c.x, c.y);
    EXPECT_EQ(Take(), c.sent ? kEsc + c.sent : "") << c.x << "," << c.y;
  }
}

// Colours count in the DOS order, where 1 is blue and 4 is red; ANSI has them the other way round,
// hence 34 for 1. Bright colours go out as bold plus the colour less 8, and 128 adds blink: 132 is
// 128 + 4, sent as 5 and then 31. CurrentForeground keeps 132, but TextAttr holds just 0x04, with
// the blink in BlinkOn.
TEST_F(ConsoleTest, TextColorSequencesAndState) {
  struct Case {
    int colour;
    std::string sent;
    bool blink;
    uint8_t attr;
  };
  const Case cases[] = {
      {7, kEsc + "[0m" + kEsc + "[40m" + kEsc + "[37m", false, 0x07},
      {1, kEsc + "[0m" + kEsc + "[40m" + kEsc + "[34m", false, 0x01},
      {6, kEsc + "[0m" + kEsc + "[40m" + kEsc + "[33m", false, 0x06},
      {12, kEsc + "[0m" + kEsc + "[40m" + kEsc + "[1;31m", false, 0x0C},
      {15, kEsc + "[0m" + kEsc + "[40m" + kEsc + "[1;37m", false, 0x0F},
      {132, kEsc + "[0m" + kEsc + "[40m" + kEsc + "[5m" + kEsc + "[31m", true, 0x04},
      {128, kEsc + "[0m" + kEsc + "[40m" + kEsc + "[5m" + kEsc + "[30m", true, 0x00},
      {143, kEsc + "[0m" + kEsc + "[40m" + kEsc + "[5m" + kEsc + "[1;37m", true, 0x0F},
  };
  for (const auto& c : cases) {
    Console fresh(session.ctx);
    fresh.TextColor(c.colour);
    EXPECT_EQ(Take(), c.sent) << c.colour;
    EXPECT_EQ(fresh.state.CurrentForeground, c.colour);
    EXPECT_EQ(fresh.state.BlinkOn, c.blink);
    EXPECT_EQ(fresh.state.TextAttr, c.attr) << c.colour;
  }
}

TEST_F(ConsoleTest, TextColorResendsTheCurrentBackground) {
  con.TextBackground(1);
  EXPECT_EQ(Take(), kEsc + "[44m");
  EXPECT_EQ(con.state.TextAttr, 0x17);
  con.TextColor(7);
  // The leading reset [0m also clears the background, so it has to be sent again before the
  // foreground.
  EXPECT_EQ(Take(), kEsc + "[0m" + kEsc + "[44m" + kEsc + "[37m");
  EXPECT_EQ(con.state.TextAttr, 0x17);
  con.TextColor(132);
  EXPECT_EQ(Take(), kEsc + "[0m" + kEsc + "[44m" + kEsc + "[5m" + kEsc + "[31m");
  con.TextColor(2);
  EXPECT_FALSE(con.state.BlinkOn);
  EXPECT_EQ(con.state.TextAttr, 0x12);
}

TEST_F(ConsoleTest, BackgroundSequences) {
  const char* sent[8] = {"[40m", "[44m", "[42m", "[46m", "[41m", "[45m", "[43m", "[47m"};
  for (int b = 0; b < 8; ++b) {
    con.TextBackground(b);
    EXPECT_EQ(Take(), kEsc + sent[b]);
    EXPECT_EQ(con.state.CurrentBackground, b);
    EXPECT_EQ(con.state.TextAttr, 0x07 | (b << 4));
  }
}

TEST_F(ConsoleTest, OutOfRangeColoursSendNothingAndKeepTheState) {
  con.TextColor(132);
  con.TextBackground(3);
  Take();
  const ConsoleState before = con.state;
  // These values lie outside the accepted foregrounds, 0 to 15 and 128 to 143. 256 would pass as
  // black if it were cut to a byte before the range check.
  for (int c : {16, 127, 144, -1, 255, 256}) con.TextColor(c);
  for (int b : {8, 15, -1}) con.TextBackground(b);
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(con.state.CurrentForeground, before.CurrentForeground);
  EXPECT_EQ(con.state.CurrentBackground, before.CurrentBackground);
  EXPECT_EQ(con.state.BlinkOn, before.BlinkOn);
  EXPECT_EQ(con.state.TextAttr, before.TextAttr);
}

TEST_F(ConsoleTest, WritesNumbersAndLines) {
  con.Write(0L);
  con.Write(-32768L);
  con.Write(static_cast<int16_t>(1000));
  con.WriteLine("x");
  con.WriteLine();
  EXPECT_EQ(Take(), "0-327681000x\r\n\r\n");
}

TEST(ConsoleInput, ReadKeyFlushesAndCtrlCBreaksWhenChecked) {
  TempDir dir;
  Session s(dir.path(), "a\x03\x03");
  Console con(s.ctx);
  con.Write("prompt> ");
  EXPECT_EQ(con.ReadKey(), 'a');
  EXPECT_EQ(s.out.out, "prompt> ");  // written out before the wait, without a Flush of our own
  // With BreakCheck off, Ctrl-C arrives as an ordinary key with code 3; with it on, the same byte
  // ends the program.
  con.state.BreakCheck = false;
  EXPECT_EQ(con.ReadKey(), 3);
  con.state.BreakCheck = true;
  try {
    con.ReadKey();
    FAIL() << "Ctrl-C did not end the program";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, kExitBreak);
  }
}

TEST(ConsoleInput, KeyPressedLeavesTheKeyForReadKey) {
  TempDir dir;
  Session s(dir.path(), "z");
  Console con(s.ctx);
  EXPECT_TRUE(con.KeyPressed());
  EXPECT_EQ(con.ReadKey(), 'z');
}

// Enter arrives as a bare CR and is echoed as CR LF. Secret entry echoes nothing, not even the
// line end, so the output is unchanged after it. The Ctrl-C follows two typed letters, which shows
// that it also breaks off a half-entered line.
TEST(ConsoleInput, LineEntryEchoesAndSecretEntryDoesNot) {
  TempDir dir;
  Session s(dir.path(),
            "Tex\r"
            "sesame\r"
            "ab\x03");
  Console con(s.ctx);
  EXPECT_EQ(con.ReadLine(), "Tex");
  EXPECT_EQ(s.Output(), "Tex\r\n");
  EXPECT_EQ(con.ReadSecretLine(), "sesame");
  EXPECT_EQ(s.Output(), "Tex\r\n");
  try {
    con.ReadLine();
    FAIL() << "Ctrl-C did not end the program";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, kExitBreak);
  }
}

// ---- The title splash

TEST(ShowTitle, WaitsForTheSecondTwoOnAndWritesNothing) {
  struct Case {
    int start_second;
    int start_ms_in_second;
    int end_second;
  };
  const Case cases[] = {{58, 0, 0}, {59, 0, 1}, {58, 990, 0}, {10, 500, 12}, {0, 0, 2}};
  for (const auto& c : cases) {
    TempDir dir;
    Session s(dir.path());
    const int64_t start = (12 * 3600 + 30 * 60 + c.start_second) * 1000LL + c.start_ms_in_second;
    s.clock.Set(start);
    ShowTitle(s.ctx);
    const TimeOfDay now = s.clock.Now();
    EXPECT_EQ(now.seconds, c.end_second) << c.start_second;
    const int64_t waited = s.clock.MonotonicMs() - start;
    EXPECT_GT(waited, 1000 - c.start_ms_in_second - 1) << c.start_second;
    EXPECT_LE(waited, 2000 - c.start_ms_in_second + 20)
        << c.start_second;  // ends within one short sleep
    EXPECT_EQ(s.Output(), "");
    EXPECT_EQ(s.screen.shown, 1);
    EXPECT_EQ(s.screen.last, TitleImage());
  }
}

// A clock whose time of day is stuck: the wait must still end.
class StuckClock : public Clock {
 public:
  TimeOfDay Now() override { return {12, 0, 30, 0}; }
  int64_t MonotonicMs() override { return ms; }
  // Time advances through sleeping alone, so a wait loop that did not sleep would hang here.
  void SleepMs(int sleep) override {
    longest = std::max(longest, sleep);
    ms += sleep;
  }
  int64_t ms = 0;
  int longest = 0;
};

TEST(ShowTitle, NeverWaitsMuchLongerThanThreeSeconds) {
  TempDir dir;
  Session s(dir.path());
  StuckClock clock;
  Context ctx{s.line, clock, s.launcher, s.screen, dir.path()};
  ShowTitle(ctx);
  EXPECT_GE(clock.ms, 3000);
  EXPECT_LE(clock.ms, 3020);
  EXPECT_GT(clock.longest, 0);
  EXPECT_LE(clock.longest, 20);
}

TEST(TitleImage, BlockArtInTheFourColoursOnBlack) {
  const ScreenImage& image = TitleImage();
  bool full = false, half = false, shaded = false;
  std::set<int> colours;
  std::string text;
  // The image has 80 by 25 cells, stored as a character byte followed by an attribute byte with
  // the background and blink in the high nibble and the foreground in the low one.
  for (size_t cell = 0; cell < 2000; ++cell) {
    const uint8_t ch = image[2 * cell];
    const uint8_t attr = image[2 * cell + 1];
    full = full || ch == 0xDB;
    half = half || ch == 0xDC || ch == 0xDF;
    shaded = shaded || (ch >= 0xB0 && ch <= 0xB2);
    EXPECT_EQ(attr & 0xF0, 0) << "cell " << cell;  // black background, no blink
    if (ch != ' ') colours.insert(attr & 0x0F);
    text += ch >= 32 && ch < 127 ? static_cast<char>(ch) : '#';
  }
  EXPECT_TRUE(full && half && shaded);
  EXPECT_EQ(colours, (std::set<int>{0x0B, 0x0C, 0x0E, 0x0F}));
  EXPECT_NE(text.find("Wild West"), std::string::npos);
}

}  // namespace
}  // namespace dwx
