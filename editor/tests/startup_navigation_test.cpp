// Start-up, the password gate, the menu and moving between records.

#include <gtest/gtest.h>

#include "editor/tests/editor_fixture.h"
#include "platform/exit.h"

namespace dwx::testing {
namespace {

// Scripted runs take the editor from the password gate through the menu to its exit and compare
// the output, mostly by which users' sheets were drawn and in what order. A refused password and a
// normal Q both end in kExitPath with exit code 0, so only an empty list of shown users tells that
// the gate stayed shut. The navigation tests lay out occupied and free slots and follow the moves
// between them, within one node's file and across two.
const std::string kExitPath =
    std::string("\r\n^C5Please Wait....Returning to Dusty Gulch.....^C0\r\n\r\n"_w);

struct PasswordCase {
  const char* stored;
  const char* typed;
  bool opens;
};

class PasswordTest : public EditorTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordTest, OneTryUpperCasedAndCompared) {
  WriteRecords({Character(5)});
  cfg.GmPassword = GetParam().stored;
  // A second, right answer after a wrong one is never read.
  const EditorRun run =
      Run(GetParam().opens ? "Q" : "SECRET\rQ", std::string(GetParam().typed) + "\r");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out.find(GetParam().typed), std::string::npos) << "the password is echoed";
  if (GetParam().opens) {
    // One entry means the sheet was drawn once, directly after the gate opened.
    EXPECT_EQ(ShownUsers(run.out), std::vector<int>{5});
    EXPECT_EQ(run.out.find("That's Not It!"), std::string::npos);
  } else {
    EXPECT_TRUE(ShownUsers(run.out).empty());
    // Matching the end of the output proves that no second prompt followed the refusal.
    EXPECT_TRUE(run.out.ends_with(
        std::string("                   \r\n^C6                            That's Not It!\r\n"_w) +
        kExitPath));
  }
}

// Only the typed text is upper-cased. A stored "Secret" therefore refuses even "Secret", which
// arrives as "SECRET". Neither a prefix nor a trailing space is accepted, and a space inside the
// password counts.
INSTANTIATE_TEST_SUITE_P(Cases, PasswordTest,
                         ::testing::Values(PasswordCase{"SECRET", "SECRET", true},
                                           PasswordCase{"SECRET", "secret", true},
                                           PasswordCase{"SECRET", "SeCrEt", true},
                                           PasswordCase{"Secret", "Secret", false},
                                           PasswordCase{"SECRET", "SECRE", false},
                                           PasswordCase{"SECRET", "SECRET ", false},
                                           PasswordCase{"PASS WORD", "pass word", true}));

TEST_F(EditorTest, StartScreenAndQuit) {
  WriteRecords({Character(5)});
  const EditorRun run = Run("Q");
  const std::string start = std::string(
      "\x1b[2J\x1b[10;20H^C4Dustwhistler Character Editor\r\n\r\n"
      "^C1                   Enter the Gamemasters Password:^C7\r\n"
      "                   \x1b[2J"_w);
  EXPECT_TRUE(run.out.starts_with(start));
  // Q is echoed and leaves at once, with no question in between.
  EXPECT_TRUE(run.out.ends_with(std::string("^C5Choice> ^C7Q"_w) + kExitPath));
  EXPECT_EQ(run.code, 0);
}

TEST_F(EditorTest, EmptyStoredPasswordNeverOpens) {
  WriteRecords({Character(5)});
  cfg.GmPassword = "";
  const EditorRun run = Run("Q", "\r");
  // The refusal ends like a wrong password, with a hint about the setup program printed as well.
  EXPECT_TRUE(ShownUsers(run.out).empty());
  EXPECT_NE(run.out.find("That's Not It!"), std::string::npos);
  EXPECT_NE(run.out.find("Set one in the setup program."), std::string::npos);
  EXPECT_TRUE(run.out.ends_with(kExitPath));
  EXPECT_EQ(run.code, 0);
}

TEST_F(EditorTest, MissingConfigEndsWithItsMessages) {
  Session s(dir.path(), "SECRET\rQ");
  EXPECT_EQ(RunGuarded(s.ctx, RunDwxedit), kExitNotSetUp);
  EXPECT_EQ(s.Output(), std::string("^C6No config file. Please inform sysop.\r\n"
                                    "^C6Please wait...Returning to BBS....\r\n"_w));
  EXPECT_EQ(s.screen.shown, 1);
}

TEST_F(EditorTest, MenuUnderBothPagesAndTheScolding) {
  CharacterRecord rec = Character(5);
  // Skill 3 is Archery in the skill list; it gives page 2 something to show.
  rec.SkillStatus[3] = 1;
  rec.SkillBonus[3] = 2;
  WriteRecords({rec});
  // p turns the page, X earns the scolding, and k only answers its pause, although k is also a
  // menu key. The menu is thus drawn three times: at the start, after p and after the pause.
  const EditorRun run = Run("pXkQ");
  const std::string menu = std::string(
      "\r\n"
      "^C2<^C3C^C2>^C1hange stats  R^C2<^C3e^C2>^C1name Character ^C2<^C3B^C2>^C1uy/sell Skills  "
      "^C2<^C3M^C2>^C1oney\r\n"
      "^C2<^C3A^C2>^C1ge           ^C2<^C3W^C2>^C1eight           ^C2<^C3H^C2>^C1eight           "
      "S^C2<^C3k^C2>^C1ill Points\r\n"
      "^C2<^C3R^C2>^C1ace          ^C2<^C3S^C2>^C1ave Record      ^C2<^C3Q^C2>^C1uit Editor      "
      "^C2<^C3G^C2>^C1enration Points\r\n"
      "^C2<^C3T^C2>^C1rading Post  ^C2<^C3+^C2>^C1Next Record     ^C2<^C3-^C2>^C1Previous Record "
      "^C2<^C3N^C2>^C1ode\r\n"
      "^C1W^C2<^C3o^C2>^C1unds        ^C2<^C3L^C2>^C1anguages        ^C2<^C3D^C2>^C1elete Record   "
      " ^C2<^C3P^C2>^C1age\r\n"
      "^C5Choice> "_w);
  EXPECT_EQ(Count(run.out, menu), 3u);
  // Page 1 first, then page 2 after p (which stays through the scolding), with the skill listed.
  const size_t page2 = run.out.find("Skill Bonus:");
  ASSERT_NE(page2, std::string::npos);
  EXPECT_LT(run.out.find("Generation Points:"), page2);
  // Searching from page2 onwards keeps a match on the first page from counting.
  EXPECT_NE(run.out.find("Archery", page2), std::string::npos);
  EXPECT_NE(
      run.out.find(std::string(
          "^C7X\r\n^C6Come on! Quit being a dwebe! Press the right keys!^C2\r\n^C3[PAUSE]"_w)),
      std::string::npos);
  EXPECT_EQ(Count(run.out, "Skill Bonus:"), 2u);
}

struct NavigationCase {
  const char* name;
  std::vector<int16_t> users;  // 0: a free slot
  std::string keys;
  // User numbers in the order their sheets are drawn, beginning with the one shown at start-up.
  std::vector<int> shown;
};

class NavigationTest : public EditorTest, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(NavigationTest, VisitsOccupiedRecordsOnly) {
  std::vector<CharacterRecord> records;
  // A record's position in the file is its slot, so free slots must be written too.
  for (int16_t u : GetParam().users) records.push_back(u ? Character(u) : FreeSlot());
  WriteRecords(records);
  const EditorRun run = Run(GetParam().keys + "Q");
  EXPECT_EQ(ShownUsers(run.out), GetParam().shown);
  EXPECT_EQ(run.code, 0);
}

// The start looks at the first slot and, if it is free, searches backward: {0, 11, 12, 0} wraps to
// the free last slot and stops at 12, not 11. Moves wrap as well, so "++" over {11, 0, 0, 12, 0}
// shows 11, 12, 11. With a single record each move comes round to it and draws it again.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationTest,
    ::testing::Values(NavigationCase{"StartBackwardFromEmptyFirst", {0, 11, 12, 0}, "", {12}},
                      NavigationCase{"NextSkipsAndWraps", {11, 0, 0, 12, 0}, "++", {11, 12, 11}},
                      NavigationCase{
                          "PreviousSkipsAndWraps", {11, 0, 12, 0, 13, 0}, "---", {11, 13, 12, 11}},
                      NavigationCase{"SingleRecordStays", {0, 7, 0}, "+-", {7, 7, 7}},
                      NavigationCase{"NextThenBack", {11, 0, 12}, "+-", {11, 12, 11}}),
    [](const ::testing::TestParamInfo<NavigationCase>& c) { return std::string(c.param.name); });

TEST_F(EditorTest, NodeChangeStartsAtZeroAndSearchesBackward) {
  WriteRecords({Character(11)});
  WriteRecords({FreeSlot(), Character(21), Character(22), FreeSlot()}, "2");
  // Node 2 begins with a free slot, so the backward search wraps to 22. The + then passes two free
  // slots to reach 21. An empty answer to the second N keeps both node and record; reopening the
  // node would have shown 22 again.
  const EditorRun run = Run("N2\r+N\rQ");
  EXPECT_EQ(ShownUsers(run.out), (std::vector<int>{11, 22, 21, 21}));
  EXPECT_NE(run.out.find(std::string("\x1b[2J\r\n^C1Enter the new Node number.^C7\r\n2\r\n"_w)),
            std::string::npos);
  EXPECT_NE(run.out.find("Dusty Gulch, WildNet @2"), std::string::npos);
}

TEST_F(EditorTest, MovingDropsUnsavedChanges) {
  WriteRecords({Character(11, "Slim"), Character(12, "Tex")});
  // The rename redraws the sheet with the new name once. Going to the next record and back reads
  // the old name again, so "Slim" appears at the start and at the end.
  const EditorRun run = Run("EChanged\r+-Q");
  EXPECT_EQ(Count(run.out,
                  "Character Name:\x03"
                  "2 Changed"),
            1u);
  EXPECT_EQ(Count(run.out,
                  "Character Name:\x03"
                  "2 Slim"),
            2u);
  // No S was pressed, so the file must be untouched as well.
  EXPECT_EQ(ReadRecords()[0].CharacterName, "Slim");
  EXPECT_EQ(ShownUsers(run.out), (std::vector<int>{11, 11, 12, 11}));
}

}  // namespace
}  // namespace dwx::testing
