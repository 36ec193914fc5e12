#include <gtest/gtest.h>

#include "common/derived.h"
#include "common/sheet.h"
#include "common/wwiv.h"
#include "creator/tests/chargen_fixture.h"
#include "platform/exit.h"

namespace dwx::chargen_test {
namespace {

using testing::ReadFile;

// The menu as it follows either page, ending in the prompt with no line break; the echoed key
// comes right after it.
const std::string kMenu = std::string(
    "^C2<^C3C^C2>^C1reate stats  Re^C2<^C3n^C2>^C1ame Character ^C2<^C3B^C2>^C1uy/sell Skills "
    "^C2<^C3A^C2>^C1ge\r\n"
    "^C2<^C3W^C2>^C1eight        ^C2<^C3H^C2>^C1eight           ^C2<^C3R^C2>^C1ace            "
    "^C2<^C3M^C2>^C1ore\r\n"
    "^C2<^C3S^C2>^C1ave and quit ^C2<^C3Q^C2>^C1uit and abort\r\n"
    "^C5Choice> "_w);
// The text ends at the pause prompt. The key pressed there is not echoed, so the next page follows
// directly.
const std::string kScold =
    std::string("\r\n^C6Come on! Quit being a dwebe! Press the right keys!^C2\r\n^C3[PAUSE]"_w);
const std::string kEnd = std::string("^C0"_w) + "\r\n";

// The sheet page as the shared library draws it, followed by the creator's ending of that page.
std::string Page(const ConfigRecord& cfg, CharacterRecord rec, bool skills) {
  // A separate session keeps the page apart from the output of the run under test. The record is
  // taken by value, so filling in its derived values cannot change the caller's copy.
  testing::TempDir dir;
  testing::Session s(dir.path());
  Console con(s.ctx);
  RollModifiers rm{};
  ComputeDerived(rec, rm);
  if (skills) {
    SkillsPage(con, cfg, rec, rm);
    // The skills page closes with the points left and an empty line, the statistics page with two
    // line breaks.
    con.Write("^C3Skill Points:^C2 "_w);
    con.Write(rec.SkillPoints);
    con.WriteLine();
    con.WriteLine();
  } else {
    StatsPage(con, cfg, rec);
    con.WriteLine();
    con.WriteLine();
  }
  return s.Output();
}

// The echo is the upper-case letter even when the key was typed in lower case, so callers pass 'Q'
// for a typed q.
std::string Echo(char key) { return std::string("^C7"_w) + key; }

TEST(ChargenMenu, NewCallerQuitsWithoutSaving) {
  ChargenGame g(5, "JOHN DOE");
  std::string out;
  EXPECT_EQ(g.Run("q", &out), kExitNormal);
  const CharacterRecord def = DefaultCharacter(5, "JOHN DOE");
  EXPECT_EQ(out, Page(g.cfg, def, false) + kMenu + Echo('Q') + kEnd);
  EXPECT_TRUE(std::filesystem::exists(g.CharacterFile()));  // created empty at start-up
  // The file exists but holds no record, which shows that starting the creator does not save the
  // default character.
  EXPECT_EQ(g.CharacterBytes(), "");
}

// The keys set Strength to 9, buy skill 1 at level 1 and pick race 4. The skills screen reads
// whole lines, so its q needs Enter, while the statistics screen and the menu take single keys.
TEST(ChargenMenu, QuitKeepsTheStoredRecordAsItWas) {
  ChargenGame g(5);
  CharacterRecord other = StoredCharacter(2);
  CharacterRecord mine = StoredCharacter(5);
  mine.CharacterName = "Wild Bill";
  // A record of another user stands first, so a write to the wrong place in the file would show as
  // well.
  g.WriteCharacters({other, mine});
  const std::string before = g.CharacterBytes();
  // statistics, a skill and the race changed, then abandoned
  EXPECT_EQ(g.Run("cs9\rqb1\r1\rq\rr4q"), kExitNormal);
  EXPECT_EQ(g.CharacterBytes(), before);
}

TEST(ChargenMenu, WrongKeysScoldAndThePauseKeyIsNotACommand) {
  struct Case {
    const char* what;
    std::string keys;  // the wrong key as typed
    std::string echo;  // what follows "^C7"
  };
  // The two cursor keys arrive as escape sequences and are echoed as a zero byte. Were their scan
  // codes taken for letters, Delete would save and PgDn would quit.
  const Case cases[] = {
      {"digit", "1", "1"},
      {"enter", "\r", "\r"},
      {"escape", "\x1b", "\x1b"},
      {"letter", "z", "Z"},
      {"cursor key Delete", "\x1b[3~", std::string(1, '\0')},  // its scan code is 'S'
      {"cursor key PgDn", "\x1b[6~", std::string(1, '\0')},    // its scan code is 'Q'
  };
  for (const auto& c : cases) {
    ChargenGame g(5);
    std::string out;
    // The key at the pause is S: it must not save.
    EXPECT_EQ(g.Run(c.keys + "sq", &out), kExitNormal) << c.what;
    // One page serves for both drawings, before and after the scolding, since a wrong key changes
    // nothing in the record.
    const std::string page = Page(g.cfg, DefaultCharacter(5, "JOHN DOE"), false);
    EXPECT_EQ(out, page + kMenu + std::string("^C7"_w) + c.echo + kScold + page + kMenu +
                       Echo('Q') + kEnd)
        << c.what;
    EXPECT_EQ(g.CharacterBytes(), "") << c.what;
  }
}

TEST(ChargenMenu, MoreSwitchesPagesAndThePageStaysAcrossCommands) {
  ChargenGame g(5, "JOHN DOE");
  std::string out;
  // M: skills page; A with 30: still the skills page; m: statistics again.
  EXPECT_EQ(g.Run("Ma30\rmq", &out), kExitNormal);
  CharacterRecord rec = DefaultCharacter(5, "JOHN DOE");
  const std::string age_prompt =
      std::string("\x1b[2J  \r\n^C1Enter an age for your character.^C7\r\n"_w) + "30\r\n";
  // Both pages are built while the record still has its default age. The age is changed only
  // afterwards, so the pages drawn later in the expected output show 30.
  const std::string first = Page(g.cfg, rec, false);
  const std::string skills = Page(g.cfg, rec, true);
  rec.Age = 30;
  EXPECT_EQ(out, first + kMenu + Echo('M') + skills + kMenu + Echo('A') + age_prompt +
                     Page(g.cfg, rec, true) + kMenu + Echo('M') + Page(g.cfg, rec, false) + kMenu +
                     Echo('Q') + kEnd);
}

// Only command letters ignore case; typed text such as Jane is stored as entered. S also ends the
// run, so no q follows it.
TEST(ChargenMenu, LowerCaseCommandsWork) {
  ChargenGame g(5);
  EXPECT_EQ(g.Run("nJane\ra21\rw120 lbs\rh5 ft\rs"), kExitNormal);
  ASSERT_EQ(g.RecordCountInFile(), 1u);
  const CharacterRecord saved = g.Record(0);
  EXPECT_EQ(saved.CharacterName, "Jane");
  EXPECT_EQ(saved.Age, 21);
  EXPECT_EQ(saved.Weight, "120 lbs");
  EXPECT_EQ(saved.Height, "5 ft");
}

TEST(ChargenMenu, MissingFilesEndTheProgramWithTheirMessages) {
  {
    ChargenGame g;
    std::filesystem::remove(g.dir / "DWX.CFG");
    std::string out;
    EXPECT_EQ(g.Run("s", &out), kExitNotSetUp);
    EXPECT_EQ(out, std::string("^C6No config file. Please inform sysop.\r\n"
                               "^C6Please wait...Returning to BBS....\r\n"_w));
    EXPECT_FALSE(std::filesystem::exists(g.CharacterFile()));
  }
  {
    ChargenGame g;
    std::filesystem::remove(g.dir / "CHAIN.TXT");
    std::string out;
    EXPECT_EQ(g.Run("s", &out), kExitNoInput);
    EXPECT_EQ(out, std::string("^C6No CHAIN.TXT. Please inform sysop.\r\n"
                               "^C6Please wait...Returning to BBS....\r\n"_w));
    EXPECT_FALSE(std::filesystem::exists(g.CharacterFile()));
  }
}

// Strength is raised to 15 in memory and then the input runs out, which ends the run as a hang-up.
// The stored record must stay the same byte for byte.
TEST(ChargenMenu, HangUpWritesNothing) {
  ChargenGame g(5);
  g.WriteCharacters({StoredCharacter(5)});
  const std::string before = g.CharacterBytes();
  EXPECT_EQ(g.Run("cs15\rq"), kExitHangup);  // the input ends at the menu
  EXPECT_EQ(g.CharacterBytes(), before);
}

}  // namespace
}  // namespace dwx::chargen_test
