/*
 * Feeds scripted bytes to a Line and checks the keys, lines, echo and exits that come back. Most
 * tests build a Rig, whose Line reads a script and writes to a string, both in memory. Where time
 * matters, the script's silences move a manual clock forward, so an hour of waiting costs no real
 * time. Output stays inside the Line until a read, a poll or Flush sends it, which is why several
 * tests flush before they compare. The last tests put the descriptor-backed source and sink on
 * real pipes.
 */
#include "platform/line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/exit.h"
#include "testing/manual_clock.h"
#include "testing/memory_ends.h"

namespace dwx {
namespace {

using namespace std::string_literals;

// Members are built in the order they are declared, so in and out must stay above line, which is
// constructed from them and goes on using them.
struct Rig {
  explicit Rig(std::string script) : in(std::move(script)) {}
  testing::ScriptSource in;
  testing::StringSink out;
  Line line{in, out};
};

// Every key ReadKey gives until the end of input; the end must come as a hang-up.
std::vector<int> KeysUntilEnd(const std::string& script) {
  Rig rig(script);
  std::vector<int> keys;
  // The bound keeps a Line that never reports the end from hanging the test. The throw takes a
  // round too, so a script may give at most 99 keys.
  for (int i = 0; i < 100; ++i) {
    try {
      keys.push_back(rig.line.ReadKey());
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, kExitHangup);
      return keys;
    }
  }
  ADD_FAILURE() << "no end of input";
  return keys;
}

struct KeyCase {
  const char* name;
  std::string script;
  std::vector<int> keys;
};

// A key without a character takes two ReadKey calls, 0 and then its scan code, so "\x1b[A" gives
// 0, 0x48. The s suffix keeps NUL bytes inside a script: "\r\0b"s has three bytes, while a plain
// literal would end at the NUL. A sequence cut short is lost, but the control byte that cuts it
// still counts: "\x1b[1\ry" gives 13, 'y'.
TEST(LineKeys, DecodesLineEndsAndKeySequences) {
  const KeyCase cases[] = {
      {"plain bytes", "aZ~\x01\x7f\xe9"s, {'a', 'Z', '~', 1, 127, 0xE9}},
      {"CR LF is one Enter", "a\r\nb"s, {'a', 13, 'b'}},
      {"CR NUL is one Enter", "\r\0b"s, {13, 'b'}},
      {"lone CR and lone LF", "\r\r\n\n"s, {13, 13, 13}},
      {"only one LF after CR is dropped", "\r\n\n"s, {13, 13}},
      {"LF CR is two", "\n\r"s, {13, 13}},
      {"NUL alone is a key", "\0"s, {0}},
      {"Ctrl-C comes back as 3", "\x03"s, {3}},
      {"cursor keys, CSI", "\x1b[A\x1b[B\x1b[C\x1b[D"s, {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
      {"cursor keys, SS3", "\x1bOA\x1bOB\x1bOC\x1bOD"s, {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
      {"home and end",
       "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"s,
       {0, 0x47, 0, 0x4F, 0, 0x47, 0, 0x4F, 0, 0x47, 0, 0x4F, 0, 0x47, 0, 0x4F}},
      {"editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~"s, {0, 0x52, 0, 0x53, 0, 0x49, 0, 0x51}},
      {"F1..F4 VT", "\x1bOP\x1bOQ\x1bOR\x1bOS"s, {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E}},
      {"F1..F5 tilde",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"s,
       {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E, 0, 0x3F}},
      {"F6..F10",
       "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"s,
       {0, 0x40, 0, 0x41, 0, 0x42, 0, 0x43, 0, 0x44}},
      {"Linux console F1, F5", "\x1b[[A\x1b[[E"s, {0, 0x3B, 0, 0x3F}},
      {"modifiers ignored", "\x1b[1;5A\x1b[5;2~"s, {0, 0x48, 0, 0x49}},
      {"unknown sequences dropped whole", "\x1b[99~\x1b[Z\x1bOw\x1b[200;1;2qx"s, {'x'}},
      {"lone ESC then a key", "\x1bx"s, {27, 'x'}},
      {"lone ESC then Enter", "\x1b\r\nx"s, {27, 13, 'x'}},
      {"ESC ESC sequence", "\x1b\x1b[A"s, {27, 0, 0x48}},
      {"ESC at the end", "\x1b"s, {27}},
      {"sequence cut by a control byte", "\x1b[1\ry"s, {13, 'y'}},
      {"sequence cut by the end", "\x1b[1"s, {}},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(KeysUntilEnd(c.script), c.keys) << c.name;
  }
}

// The 200 ms of silence outlast the wait for the rest of a sequence, so ESC is given as a key of
// its own. The "[A" that comes later is then two plain keys, not the up key.
TEST(LineKeys, EscWaitsOnlyBrieflyForTheRestOfASequence) {
  Rig rig("\x1b");
  testing::ManualClock clock;
  rig.in.SetClock(&clock);
  rig.in.AppendSilence(200);
  rig.in.Append("[A");
  EXPECT_EQ(rig.line.ReadKey(), 27);
  EXPECT_LE(clock.MonotonicMs(), 100);
  EXPECT_EQ(rig.line.ReadKey(), '[');
  EXPECT_EQ(rig.line.ReadKey(), 'A');
}

// ReadLine returns at the CR with the LF or NUL behind it still unread. The Line must remember the
// CR across calls, so that ReadKey skips that byte and gives 'X' instead of a second Enter.
TEST(LineKeys, EnterAtALinePromptThenAKeyPrompt) {
  Rig rig("yes\r\nX"s + "no\r\0Y"s + "ok\nZ");
  EXPECT_EQ(rig.line.ReadLine(), "yes");
  EXPECT_EQ(rig.line.ReadKey(), 'X');
  EXPECT_EQ(rig.line.ReadLine(), "no");
  EXPECT_EQ(rig.line.ReadKey(), 'Y');
  EXPECT_EQ(rig.line.ReadLine(), "ok");
  EXPECT_EQ(rig.line.ReadKey(), 'Z');
}

// A lone ESC is told from a sequence only by reading the byte after it. The x has therefore left
// the source before it is asked for, and KeyPressed must look inside the Line as well.
TEST(LineKeys, KeyPressedDoesNotTakeTheKey) {
  Rig rig("\x1bxq");
  EXPECT_TRUE(rig.line.KeyPressed());
  EXPECT_EQ(rig.line.ReadKey(), 27);
  EXPECT_TRUE(rig.line.KeyPressed());  // the held-back byte
  EXPECT_EQ(rig.line.ReadKey(), 'x');
  EXPECT_TRUE(rig.line.KeyPressed());
  EXPECT_TRUE(rig.line.KeyPressed());
  EXPECT_EQ(rig.line.ReadKey(), 'q');
  // Were the end not counted, a loop that polls before it reads would never reach the ReadKey that
  // throws.
  EXPECT_TRUE(rig.line.KeyPressed());  // the end of input counts
  EXPECT_THROW(rig.line.ReadKey(), ProgramExit);
}

// The 0 is only half of the key, so the scan code still to come counts as a key waiting.
TEST(LineKeys, KeyPressedWithScanCodeWaiting) {
  Rig rig("\x1b[B");
  EXPECT_EQ(rig.line.ReadKey(), 0);
  EXPECT_TRUE(rig.line.KeyPressed());
  EXPECT_EQ(rig.line.ReadKey(), 0x50);
}

// A ready byte is not enough for a yes. The LF belongs to the CR already given, so KeyPressed has
// to pass over it and then finds silence; a true here would send the caller into a ReadKey that
// blocks.
TEST(LineKeys, LfAfterCrIsNoKeyForKeyPressed) {
  Rig rig("\r\n");
  rig.in.AppendSilence(1000);
  rig.in.Append("\r\0k"s);
  EXPECT_EQ(rig.line.ReadKey(), 13);
  EXPECT_FALSE(rig.line.KeyPressed());
  EXPECT_EQ(rig.line.ReadKey(), 13);   // waits through the silence
  EXPECT_TRUE(rig.line.KeyPressed());  // the NUL is dropped, 'k' is there
  EXPECT_EQ(rig.line.ReadKey(), 'k');
}

TEST(LineKeys, KeyPressedSilentCaller) {
  Rig rig("");
  rig.in.AppendSilence(1000);
  EXPECT_FALSE(rig.line.KeyPressed());
}

// Each Read or Ready records the sink as it stood at that moment, so a prompt still held in the
// Line would show as missing from the record.
TEST(LineOutput, ReadsAndPollsFlushFirst) {
  // A source that notes what the caller had been sent when the program began to wait.
  struct Watch : ByteSource {
    testing::StringSink* sink = nullptr;
    std::vector<std::string> seen;
    std::string script = "ab";
    int Read(int) override {
      seen.push_back(sink->out);
      if (script.empty()) return kEnd;
      int b = static_cast<unsigned char>(script[0]);
      script.erase(0, 1);
      return b;
    }
    bool Ready() override {
      seen.push_back(sink->out);
      return true;
    }
  } watch;
  testing::StringSink sink;
  watch.sink = &sink;
  Line line(watch, sink);
  line.Write("Menu: ");
  EXPECT_EQ(sink.out, "");
  line.ReadKey();
  line.Write("more");
  line.KeyPressed();
  line.Write("!");
  EXPECT_THROW(line.ReadLine(), ProgramExit);  // 'b', then the end
  // The four records are ReadKey's read, KeyPressed's poll and ReadLine's two reads. The last one
  // holds the 'b' because the echo is flushed before the next wait too.
  ASSERT_EQ(watch.seen.size(), 4u);
  EXPECT_EQ(watch.seen[0], "Menu: ");
  EXPECT_EQ(watch.seen[1], "Menu: more");
  EXPECT_EQ(watch.seen[2], "Menu: more!");
  EXPECT_EQ(watch.seen[3], "Menu: more!b");
}

// The held text must be given up when its write throws. Otherwise a later Flush, such as one made
// while the program is ending, would write and throw again.
TEST(LineOutput, AHangupWhileFlushingIsNotTriedAgain) {
  struct GoneSink : ByteSink {
    int writes = 0;
    void Write(const char*, size_t) override {
      ++writes;
      throw ProgramExit{kExitHangup};
    }
  } gone;
  testing::ScriptSource in("x");
  Line line(in, gone);
  line.Write("text");
  EXPECT_THROW(line.Flush(), ProgramExit);
  line.Flush();
  EXPECT_EQ(gone.writes, 1);
}

// The text is what ReadLine returns; the echo is every byte the caller is sent, including erasures
// and the final CR LF.
struct LineCase {
  const char* name;
  std::string script;
  size_t max_length;
  std::string text, echo;
};

// An erasure is echoed as back, blank, back, and only when there is a character to erase. With a
// limit of 3, "abcdef\bg" takes abc, drops d, e and f without echo, erases c and puts g in its
// place, giving "abg".
TEST(LineEntry, TakesEchoesAndErases) {
  const LineCase cases[] = {
      {"plain", "Tex\r", 255, "Tex", "Tex\r\n"},
      {"LF ends", "Tex\n", 255, "Tex", "Tex\r\n"},
      {"BS erases", "ab\bc\r", 255, "ac", "ab\b \bc\r\n"},
      {"DEL erases", "ab\x7f\x7f\x7fz\r", 255, "z", "ab\b \b\b \bz\r\n"},
      {"erase on empty line echoes nothing", "\b\r", 255, "", "\r\n"},
      {"control bytes dropped",
       "a\x01\t\x1a\0"
       "b\r"s,
       255, "ab", "ab\r\n"},
      {"ESC sequences dropped", "a\x1b[Ab\x1b[3~c\r", 255, "abc", "abc\r\n"},
      {"lone ESC dropped", "a\x1bz\r", 255, "az", "az\r\n"},
      {"high bytes taken", "\x80\xe9\xff\r", 255, "\x80\xe9\xff", "\x80\xe9\xff\r\n"},
      {"at most max_length", "abcdef\bg\r", 3, "abg", "abc\b \bg\r\n"},
      {"empty line", "\r", 255, "", "\r\n"},
  };
  for (const LineCase& c : cases) {
    Rig rig(c.script);
    EXPECT_EQ(rig.line.ReadLine(c.max_length), c.text) << c.name;
    // The CR LF is echoed after the last read, so without this it could still be held in the Line.
    rig.line.Flush();
    EXPECT_EQ(rig.out.out, c.echo) << c.name;
  }
}

// A full line does not end the entry: the last 45 bytes are read and dropped until the CR comes.
TEST(LineEntry, TakesAtMost255ByDefault) {
  Rig rig(std::string(300, 'x') + "\r");
  EXPECT_EQ(rig.line.ReadLine(), std::string(255, 'x'));
}

// Editing works as usual without echo: the backspace takes the e, leaving "s" before "cret". Even
// the final CR LF is not sent.
TEST(LineEntry, WithoutEchoNothingIsWritten) {
  Rig rig("se\bcret\r");
  EXPECT_EQ(rig.line.ReadLine(255, false), "scret");
  rig.line.Flush();
  EXPECT_EQ(rig.out.out, "");
}

// By default a Ctrl-C in a line ends the program, unlike in ReadKey, which returns it as 3. With
// the last argument false it is dropped like other control bytes and the entry goes on.
TEST(LineEntry, CtrlCBreaksWhenAsked) {
  Rig breaking("ab\x03\r");
  try {
    breaking.line.ReadLine();
    ADD_FAILURE() << "no break";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, kExitBreak);
  }
  Rig ignoring("ab\x03\r");
  EXPECT_EQ(ignoring.line.ReadLine(255, true, false), "ab");
}

// Text without an Enter is not handed over as a line: the "abc" is lost and the program ends.
TEST(LineEntry, EndOfInputIsAHangup) {
  Rig rig("abc");
  try {
    rig.line.ReadLine();
    ADD_FAILURE() << "no hang-up";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, kExitHangup);
  }
  // Ended stays ended: nothing spins on a gone line.
  EXPECT_THROW(rig.line.ReadKey(), ProgramExit);
}

TEST(LineIdle, WarnsOnceThenSaysGoodbye) {
  Rig rig("a");
  testing::ManualClock clock(5000);
  rig.in.SetClock(&clock);
  rig.in.AppendSilence(130'000);
  rig.in.Append("b");
  rig.in.AppendSilence(10'000'000);
  // Both limits count from the start of a wait, not from clock zero. The clock starts at 5000, so
  // 'b' comes at 135'000, after 130 s: past the warning at 120 s, short of the end at 180 s.
  rig.line.SetIdleLimit(&clock, 120'000, 180'000, "Are you there?", "Goodbye.");

  EXPECT_EQ(rig.line.ReadKey(), 'a');
  EXPECT_EQ(rig.line.ReadKey(), 'b');
  EXPECT_EQ(clock.MonotonicMs(), 135'000);
  EXPECT_EQ(rig.out.out, "\aAre you there?\r\n");

  rig.out.out.clear();
  try {
    rig.line.ReadKey();
    ADD_FAILURE() << "no hang-up";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, kExitHangup);
  }
  EXPECT_EQ(rig.out.out, "\aAre you there?\r\nGoodbye.\r\n");
  // The end falls 180 s after the wait began, at 315'000, not 180 s after the warning.
  EXPECT_EQ(clock.MonotonicMs(), 135'000 + 180'000);
}

// The five silences add up to 500 s, well past both limits, but each is 100 s. A timer for the
// whole line would have warned and hung up.
TEST(LineIdle, EachWaitStartsAfresh) {
  Rig rig("");
  testing::ManualClock clock;
  rig.in.SetClock(&clock);
  for (int i = 0; i < 5; ++i) {
    rig.in.AppendSilence(100'000);
    rig.in.Append("k");
  }
  rig.in.Append("\r");
  rig.line.SetIdleLimit(&clock, 120'000, 180'000, "warn", "bye");
  EXPECT_EQ(rig.line.ReadLine(), "kkkkk");
  EXPECT_EQ(clock.MonotonicMs(), 500'000);
  rig.line.Flush();
  EXPECT_EQ(rig.out.out, "kkkkk\r\n");  // no warning: no single wait was long
}

TEST(LineIdle, OffByDefaultSoASilenceIsWaitedThrough) {
  Rig rig("");
  testing::ManualClock clock;
  rig.in.SetClock(&clock);
  rig.in.AppendSilence(3'600'000);
  rig.in.Append("z");
  EXPECT_EQ(rig.line.ReadKey(), 'z');
  EXPECT_EQ(clock.MonotonicMs(), 3'600'000);
  rig.line.Flush();
  EXPECT_EQ(rig.out.out, "");
}

// What follows the CR must stay in the pipe for whoever reads the descriptor next. Neither a
// read-ahead buffer nor a look for an LF after "Name\r" may take the 'r'.
TEST(FdLine, ReadsOneByteAtATimeAndNeverAhead) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string typed = "n\r\nName\rrest of the session";
  ASSERT_EQ(write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  FdSource in(fds[0]);
  testing::StringSink out;
  Line line(in, out);
  EXPECT_EQ(line.ReadKey(), 'n');
  EXPECT_EQ(line.ReadKey(), 13);
  EXPECT_EQ(line.ReadLine(), "Name");
  char rest[64] = {};
  ssize_t n = read(fds[0], rest, sizeof rest);
  EXPECT_EQ(std::string(rest, static_cast<size_t>(n)), "rest of the session");
  close(fds[0]);
  close(fds[1]);
}

TEST(FdLine, TimeoutReadyAndEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FdSource in(fds[0]);
  EXPECT_FALSE(in.Ready());
  EXPECT_EQ(in.Read(20), ByteSource::kTimeout);
  ASSERT_EQ(write(fds[1], "k", 1), 1);
  EXPECT_TRUE(in.Ready());
  EXPECT_EQ(in.Read(-1), 'k');
  // With no writer left, an empty pipe reports its end on every read, so kEnd can be asked for
  // repeatedly.
  close(fds[1]);
  EXPECT_TRUE(in.Ready());
  EXPECT_EQ(in.Read(-1), ByteSource::kEnd);
  EXPECT_EQ(in.Read(1000), ByteSource::kEnd);
  close(fds[0]);
}

TEST(FdLine, WriteToAGoneLineIsAHangupOtherFailuresAnIoError) {
  // With the default action, the write to a pipe without a reader would kill the test process.
  // Ignored, the signal gives way to a failed write with EPIPE, which becomes the hang-up.
  signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  FdSink gone(fds[1]);
  try {
    gone.Write("x", 1);
    ADD_FAILURE() << "no hang-up";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, kExitHangup);
  }
  close(fds[1]);

  int p[2];
  ASSERT_EQ(pipe(p), 0);
  FdSink wrong(p[0]);  // the read end of a pipe cannot be written
  try {
    wrong.Write("x", 1);
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.op, "write");
    EXPECT_EQ(e.file, "standard output");
    EXPECT_EQ(e.err, EBADF);
  }
  close(p[0]);
  close(p[1]);
}

}  // namespace
}  // namespace dwx
