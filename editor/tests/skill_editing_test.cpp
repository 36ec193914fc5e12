// The editor's skill screen.

#include <gtest/gtest.h>

#include "editor/tests/editor_fixture.h"

namespace dwx::testing {
namespace {

// Scripted key strokes drive the editor's skill screen over a one-record file. The parameterised
// test seeds skill 5, runs the keys, saves, and reads the file back to see that this skill alone
// changed and that points and penalty kept their values. The last test compares the drawn list and
// prompts instead and saves nothing. A space in the keys answers a [PAUSE], so each case must
// supply one wherever the editor stops.
struct SkillCase {
  const char* name;
  int16_t status_before, level_before;  // of skill 5
  std::string keys;                     // after B, ending back at the editor menu
  // Status 1 is a bought skill, 2 a natural one that cannot be deleted, and 0 is what deletion
  // leaves behind.
  int16_t status_after, level_after;
  // Holds the colour code too, but not the line breaks or the pause, which the test adds; nullptr
  // skips the check.
  const char* message;
};

class SkillTest : public EditorTest, public ::testing::WithParamInterface<SkillCase> {};

TEST_P(SkillTest, StatusAndLevelOfSkillFive) {
  CharacterRecord rec = Character(5);
  rec.SkillPoints = 321;
  rec.SkillStatus[5] = GetParam().status_before;
  rec.SkillBonus[5] = GetParam().level_before;
  rec.PenaltyBonus[5] = -1;
  WriteRecords({rec});
  // S has to come before Q, since the checks below read the file and not the editor's memory.
  const EditorRun run = Run("B" + GetParam().keys + "SQ");
  ASSERT_EQ(run.code, 0);
  const CharacterRecord saved = ReadRecords()[0];
  EXPECT_EQ(saved.SkillStatus[5], GetParam().status_after);
  EXPECT_EQ(saved.SkillBonus[5], GetParam().level_after);
  EXPECT_EQ(saved.SkillPoints, 321);
  EXPECT_EQ(saved.PenaltyBonus[5], -1);
  for (int i = 1; i <= kSkillCount; ++i) {
    if (i != 5) {
      EXPECT_EQ(saved.SkillStatus[i], 0) << i;
    }
  }
  if (GetParam().message) {
    EXPECT_NE(run.out.find(std::string("\r\n") + GetParam().message + "\r\n\r\n" +
                           std::string("^C3[PAUSE]"_w)),
              std::string::npos);
  }
}

// The skill is given at level 1 before its level is asked: "5, 20" is refused but leaves status 1,
// level 1, while "5, 0" gives it and deletes it again. Text that is no number counts as 0. The
// \x03 literals are split because a following digit would otherwise join the hex escape. The last
// case has no spaces for a pause, so its wrong answers must bring the list straight back.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkillTest,
    ::testing::Values(
        SkillCase{"GivenAtLevel", 0, 0, "5\r5\r q\r", 1, 5,
                  "\x03"
                  "7Skill bought."},
        SkillCase{"TooHighLeavesLevelOne", 0, 0, "5\r20\r Q\r", 1, 1,
                  "\x03"
                  "6Must be between 1 thru 15 or 0 or less to delete the skill.\x03"
                  "1"},
        SkillCase{"HugeLevelRefusedToo", 0, 0, " 5\r99999\r Q\r", 1, 1, nullptr},
        SkillCase{"ZeroGivesAndTakesAway", 0, 0, "5\r0\r Q\r", 0, 0,
                  "\x03"
                  "7Skill Deleted.\x03"
                  "1"},
        SkillCase{"EmptyLineTakesAway", 1, 9, "5\r\r Q\r", 0, 0, nullptr},
        SkillCase{"WordTakesAway", 1, 9, "5\rten\r Q\r", 0, 0, nullptr},
        SkillCase{"NegativeTakesAway", 1, 9, "5\r-3\r Q\r", 0, 0, nullptr},
        SkillCase{"LevelChanged", 1, 9, "5\r15\r Q\r", 1, 15, nullptr},
        SkillCase{"NaturalLevelChangedStaysNatural", 2, 1, "5\r12\r Q\r", 2, 12, nullptr},
        SkillCase{"NaturalNotTakenAway", 2, 3, "5\r0\r Q\r", 2, 3,
                  "\x03"
                  "6Cannot delete a natural skill.\x03"
                  "1"},
        SkillCase{"OtherAnswersShowTheListAgain", 0, 0, "quit\r29\r0\r5 \r\rQ\r", 0, 0, nullptr}),
    [](const ::testing::TestParamInfo<SkillCase>& c) { return std::string(c.param.name); });

TEST_F(EditorTest, SkillListScreen) {
  WriteRecords({Character(5)});
  // The list is drawn on entry, after the refused 29 and after the purchase of skill 7, hence
  // three copies. P then turns to the skills page, where ^C23 is colour 2 followed by level 3.
  const EditorRun run = Run("B29\r7\r3\r Q\rPQ");
  const std::string list = std::string(
      "\x1b[2J"
      "^C3 1:^C2 Agriculture   ^C3 2:^C2 Ambidexterity  ^C3 3:^C2 Archery        ^C3 4:^C2 Black "
      "Smithing\r\n"
      "^C3 5:^C2 Climbing      ^C3 6:^C2 Con            ^C3 7:^C2 Cow Hand       ^C3 8:^C2 "
      "Demolitions\r\n"
      "^C3 9:^C2 First Aid     ^C310:^C2 Gambling       ^C311:^C2 Hand Guns      ^C312:^C2 "
      "Hand-to-Hand Combat\r\n"
      "^C313:^C2 Horsemanship  ^C314:^C2 Horse Riding   ^C315:^C2 Indian Customs ^C316:^C2 Law\r\n"
      "^C317:^C2 Leadership    ^C318:^C2 Lockpicking/   ^C319:^C2 Perception     ^C320:^C2 "
      "QuickDraw\r\n"
      "^C2                      Safecracking\r\n"
      "^C321:^C2 Reading and   ^C322:^C2 Rifles and     ^C323:^C2 Seduction      ^C324:^C2 "
      "Stealth\r\n"
      "^C2    Writing           Shotguns\r\n"
      "^C325:^C2 Survival      ^C326:^C2 Swimming       ^C327:^C2 Teamster       ^C328:^C2 "
      "Tracking\r\n"
      "\r\n"
      "^C2<^C3#^C2>^C1 of skill to update or ^C2<^C3Q^C2>^C1 to quit back to main menu.\r\n"_w);
  EXPECT_EQ(Count(run.out, list), 3u);
  EXPECT_NE(run.out.find(
                std::string("7\r\n\r\n^C1What Skill Level? (0 or less to delete skill)^C7\r\n3\r\n"
                            "\r\n^C7Skill bought.\r\n\r\n^C3[PAUSE]\x1b[2J"_w)),
            std::string::npos);
  // The skills page shows the new skill and level at once, unsaved.
  EXPECT_NE(run.out.find(std::string("\x1b[5;1H^C1Cow Hand                \x1b[5;31H^C23"_w)),
            std::string::npos);
}

}  // namespace
}  // namespace dwx::testing
