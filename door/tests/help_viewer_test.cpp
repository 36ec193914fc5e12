#include <gtest/gtest.h>

#include "door/door.h"
#include "door_fixture.h"
#include "platform/exit.h"
#include "testing/fake_launcher.h"
#include "testing/manual_clock.h"
#include "testing/memory_ends.h"
#include "testing/memory_screen.h"
#include "typing_source.h"

namespace dwx::door_test {
namespace {

std::string HelpMenu() {
  return "\x1b[2J\r\n\r\n"s +
         std::string("             ^C1Dustwhistler Role Playing Adventure Help Files\r\n"_w) +
         "\r\n\r\n\r\n\r\n" +
         std::string(
             "                  ^C2 1: ^C3Introduction\r\n"
             "                  ^C2 2: ^C3Creating A Character\r\n"
             "                  ^C2 3: ^C3Skills\r\n"
             "                  ^C2 4: ^C3Combat And Healing\r\n"
             "                  ^C2 5: ^C3Gambling\r\n"
             "                  ^C2 6: ^C3Skill Points and Character Growth\r\n"
             "                  ^C2 7: ^C3Weapons\r\n"
             "                  ^C2 8: ^C3Equipment and Supplies\r\n"
             "                  ^C2 9: ^C3Indians\r\n"
             "                  ^C210: ^C3Non-Player-Charcters\r\n"
             "                  ^C211: ^C3Encounters\r\n"
             "                  ^C212: ^C3Appendix\r\n"
             "                  ^C213: ^C3Return to Main Menu\r\n"_w) +
         "\r\n" + std::string("^C5Choice> "_w);
}

// The leading CR LF is the empty line the viewer writes before its message; the echo of Enter is
// separate, in kEnter.
const std::string kMissing =
    "\r\n"s + std::string("^C1File not found..Please inform SysOp.\r\n"_w) + kPause;
const std::string kWrong = "\r\n"s + std::string("^C6Press the right key moron!\r\n"_w) + kPause;
const std::string kEnter = "\r\n";  // the echo of Enter

// Each line gets its own colour code, as in the viewer's loop. An empty line still shows the code,
// and the pause follows even a stopped listing.
std::string Listed(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view l : lines) out += std::string("^C5"_w) + std::string(l) + "\r\n";
  return out + kPause;
}

// One run of the door with its input in bursts; the run enters the help menu with "4".
struct HelpRun {
  explicit HelpRun(std::vector<std::string> bursts) : in(std::move(bursts)) {}
  // in and out have to stay declared before line, which is built from them; members are
  // initialised in the order of their declaration.
  TypingSource in;
  testing::StringSink out;
  Line line{in, out};
  testing::ManualClock clock{8 * 3600 * 1000};
  testing::FakeLauncher launcher;
  testing::MemoryScreen screen;
  int code = -1;

  std::string Run(const std::filesystem::path& dir) {
    Context ctx{line, clock, launcher, screen, dir};
    code = RunGuarded(ctx, RunDoor);
    // Brings out what the line may still hold before the collected output is returned.
    line.Flush();
    return out.out;
  }
};

class DoorHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteGameDir(dir.path());
    // The literal is split because a hex escape takes in every hex digit that follows: "\x032"
    // would be a single escape and not the byte 3 followed by "2".
    testing::WriteFile(dir / "dwx3.txt",
                       "\x03"
                       "2Skills\r\nLine two\r\n");
    testing::WriteFile(dir / "appendix.txt", "Appendix\r\n");
  }
  // The door's output from the help menu on, for one typed choice followed by the given bursts.
  std::string AfterChoice(const std::string& typed, std::vector<std::string> rest) {
    // Key 4 and the choice come in separate bursts, and the choice ends in a bare CR, so nothing
    // else is waiting when a listing starts.
    std::vector<std::string> bursts{"4", typed + "\r"};
    bursts.insert(bursts.end(), rest.begin(), rest.end());
    HelpRun run(std::move(bursts));
    std::string out = run.Run(dir.path());
    EXPECT_EQ(run.code, kExitNormal);
    const std::string head = MainMenu() + std::string("^C3View the Docs"_w) + HelpMenu() + typed;
    EXPECT_EQ(out.substr(0, head.size()), head);
    // substr throws for a start beyond the end. With min, output that is too short gives an empty
    // string, and the failed comparison above is what gets reported.
    return out.substr(std::min(head.size(), out.size()));
  }
  testing::TempDir dir;
};

TEST_F(DoorHelp, ChoicesByTheirDigits) {
  struct Case {
    std::string typed;
    std::string shown;  // after the echo, up to the next help menu
  };
  // The wrong choices cover both results outside the menu: "0", "" and "abc" give 0, while "32779"
  // gives -1 and the row of nines gives -1 at its fifth digit, long before int could overflow.
  const Case cases[] = {
      {"3", Listed({"\x03"
                    "2Skills",
                    "Line two"})},  // colour codes pass through unchanged
      {"x1 2", Listed({"Appendix"})},
      {"03", kMissing},  // dwx03.txt, not dwx3.txt
      {"4", kMissing},
      {"0", kWrong},
      {"14", kWrong},
      {"", kWrong},
      {"abc", kWrong},
      {"32779", kWrong},
      {"99999999999999999999", kWrong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The space answers the pause after the text or message, "13" leaves the help menu and "5"
    // quits the door.
    EXPECT_EQ(AfterChoice(c.typed, {" ", "13\r", "5"}),
              kEnter + c.shown + HelpMenu() + "13\r\n" + MainMenu() + QuitBytes());
  }
}

TEST_F(DoorHelp, ThirteenReturnsToTheMainMenu) {
  // The digits of all three make 13. No pause follows this choice, so "5" is the only key left to
  // type.
  for (std::string typed : {"13", "1a3", "013"}) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(AfterChoice(typed, {"5"}), kEnter + MainMenu() + QuitBytes());
  }
}

// The LF or NUL that a BBS or telnet sends after CR belongs to the Enter: no key, no stop.
TEST_F(DoorHelp, EnterOfEveryFormListsTheWholeFile) {
  // The s suffix keeps the NUL in "\r\0"; a plain C string would end in front of it.
  for (std::string enter : {"\r\n"s, "\r\0"s, "\n"s, "\r"s}) {
    SCOPED_TRACE(::testing::PrintToString(enter));
    // If the second byte of an Enter counted as a key, the listing would stop after "Skills" and
    // the pause would take that byte instead of the space.
    HelpRun run({"4", "3" + enter, " ", "13\r", "5"});
    const std::string out = run.Run(dir.path());
    EXPECT_EQ(run.code, kExitNormal);
    EXPECT_EQ(out, MainMenu() + std::string("^C3View the Docs"_w) + HelpMenu() + "3" + kEnter +
                       Listed({"\x03"
                               "2Skills",
                               "Line two"}) +
                       HelpMenu() + "13\r\n" + MainMenu() + QuitBytes());
  }
}

TEST_F(DoorHelp, GamePathMayBeAbsolute) {
  ConfigRecord cfg = TestConfig();
  std::filesystem::create_directory(dir / "Help");
  // Three spellings differ in case on purpose: the directory is "Help", the configuration says
  // "HELP", and the file is DWX11.TXT while the viewer asks for dwx11.txt.
  cfg.GamePath = (dir / "HELP").string();  // found whatever its case
  // The length depends on where the machine keeps its temporary files, so a path over 30
  // characters skips the test and does not fail it.
  if (cfg.GamePath.size() > 30) GTEST_SKIP() << "temporary directory too long";
  WriteConfig(dir.path(), cfg);
  testing::WriteFile(dir / "Help" / "DWX11.TXT", "Encounters\r\n");
  EXPECT_EQ(AfterChoice("11", {" ", "13\r", "5"}).rfind(kEnter + Listed({"Encounters"}), 0), 0u);
}

TEST_F(DoorHelp, LineEndsLongLinesAndEndOfFile) {
  struct Case {
    std::string file;
    std::string shown;
  };
  const std::string long_line(300, 'a');
  // A line ends at LF, CR LF or a lone CR, and the last one needs no end. Of the 300 letters the
  // first 255 are shown and the other 45 are dropped, not carried into the next line. The byte
  // 0x1a ends the text, whatever follows it.
  const Case cases[] = {
      {"", kPause},
      {"one\ntwo\n", Listed({"one", "two"})},
      {"one\r\n\r\ntwo", Listed({"one", "", "two"})},
      {"old\rmac\r\n", Listed({"old", "mac"})},
      {long_line + "\r\nnext\r\n", Listed({std::string(255, 'a'), "next"})},
      {"text\r\n\x1a"
       "after the end\r\n",
       Listed({"text"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::WriteFile(dir / "dwx5.txt", c.file);
    EXPECT_EQ(AfterChoice("5", {" ", "13\r", "5"}),
              kEnter + c.shown + HelpMenu() + "13\r\n" + MainMenu() + QuitBytes());
  }
}

TEST_F(DoorHelp, KeyDuringListingStopsAfterTheCurrentLine) {
  testing::WriteFile(dir / "dwx2.txt", "one\r\ntwo\r\nthree\r\nfour\r\n");
  HelpRun run({"4", "2\r", "k", "13\r", "5"});
  // The key arrives while the second line is being listed.
  struct ArmingSink : ByteSink {
    TypingSource* src;
    testing::StringSink* out;
    bool armed = false;
    void Write(const char* data, size_t size) override {
      out->Write(data, size);
      // The echo of the choice is the moment just before the listing starts. armed makes sure the
      // key is set up once, even if later output ends the same way.
      if (!armed && out->out.ends_with("2\r\n")) {
        src->TypeDuringPoll(1);
        armed = true;
      }
    }
  };
  ArmingSink sink;
  sink.src = &run.in;
  sink.out = &run.out;
  // A line of its own, because run.line writes straight to run.out and would bypass the sink. The
  // clock, launcher and screen still come from run.
  Line line(run.in, sink);
  Context ctx{line, run.clock, run.launcher, run.screen, dir.path()};
  EXPECT_EQ(RunGuarded(ctx, RunDoor), kExitNormal);
  line.Flush();
  const std::string head = MainMenu() + std::string("^C3View the Docs"_w) + HelpMenu() + "2\r\n";
  EXPECT_EQ(run.out.out,
            head + Listed({"one", "two"}) + HelpMenu() + "13\r\n" + MainMenu() + QuitBytes());
}

TEST_F(DoorHelp, EndOfInputWhileListingEndsTheRun) {
  testing::WriteFile(dir / "dwx2.txt", "one\r\ntwo\r\n");
  HelpRun run({"4", "2\r"});
  const std::string out = run.Run(dir.path());
  EXPECT_EQ(run.code, kExitHangup);
  // Therefore the loop stops after its first line. The pause then finds no key to read, which ends
  // the run with kExitHangup right behind the pause text.
  EXPECT_TRUE(out.ends_with(Listed({"one"}))) << out;  // the end of input counts as a key
}

// A help text is opened as its kind must be: the sysop's own, kept elsewhere through a link, is
// listed; one larger than a help text may be is the I/O error report that says so, unread.
TEST_F(DoorHelp, AHelpTextThroughALinkIsListedAndAHugeOneRefused) {
  testing::TempDir elsewhere;
  testing::WriteFile(elsewhere / "mine.txt", "Our own rules\r\n");
  std::filesystem::create_symlink(elsewhere / "mine.txt", dir / "dwx1.txt");
  EXPECT_EQ(AfterChoice("1", {" ", "13\r", "5"}),
            kEnter + Listed({"Our own rules"}) + HelpMenu() + "13\r\n" + MainMenu() + QuitBytes());

  testing::WriteFile(dir / "dwx2.txt", "");
  std::filesystem::resize_file(dir / "dwx2.txt", 2 << 20);
  HelpRun run({"4", "2\r", " "});
  const std::string out = run.Run(dir.path());
  EXPECT_EQ(run.code, kExitIoError);
  EXPECT_TRUE(out.ends_with("I/O error: cannot open " + (dir / "." / "dwx2.txt").string() +
                            ": it is 2097152 bytes, more than a help text may hold (1048576)\r\n"))
      << out;
}

}  // namespace
}  // namespace dwx::door_test
