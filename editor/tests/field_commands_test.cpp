// The single-field prompts, the statistics screen, race and tribe, languages.

#include <gtest/gtest.h>

#include <functional>

#include "common/derived.h"
#include "editor/tests/editor_fixture.h"

namespace dwx::testing {
namespace {

// One key script and the change it must make to the saved record. The test applies expect_change
// to a copy of the starting record and compares the whole encoding, so a field changed by mistake
// fails the case as well.
struct FieldCase {
  const char* name;
  std::string keys;  // after the password, before S and Q
  std::function<void(CharacterRecord&)> expect_change;
};

class FieldTest : public EditorTest, public ::testing::WithParamInterface<FieldCase> {};

// Every other field of the saved record stays as it was.
TEST_P(FieldTest, SavedRecordHoldsTheAnswer) {
  // The starting values give a different refund for each raised statistic: Strength 8 returns 7,
  // Agility 4 returns 3 and Concentration 6 returns 5. Intelligence and Charisma stay at 1 and
  // return nothing, so a wrong total points to the statistic at fault.
  CharacterRecord before = Character(5);
  before.Strength = 8;
  before.Agility = 4;
  before.Concentration = 6;
  before.GenerationPoints = 10;
  before.Languages[2] = "Spanish";
  WriteRecords({before});
  const EditorRun run = Run(GetParam().keys + "SQ");
  ASSERT_EQ(run.code, 0);
  CharacterRecord expected = before;
  GetParam().expect_change(expected);
  // The editor computes the derived values before it draws the sheet, and S writes them with the
  // rest. The expected record therefore needs the same computation after its change, or a new
  // Strength could differ in more than its own field.
  RollModifiers roll{};
  ComputeDerived(expected, roll);
  // Compared field by field: bytes past a string's length are not significant.
  CharacterRecord saved = ReadRecords()[0];
  saved.raw = {};
  // Comparing a list of offsets with an empty one makes a failure print where the bytes differ.
  EXPECT_EQ(DifferingOffsets(saved, expected), std::vector<size_t>{});
}

// The scripts mix refused and accepted answers to show which ones ask again. In the tribe case 12
// is past the table, "11 " is refused for its trailing blank, and " 9" is taken as Navaho. In the
// age case a word and 70000, which does not fit in 16 bits, are passed over until 33 comes. The
// height and the second language take an empty line as their new value.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldTest,
    ::testing::Values(
        FieldCase{"AgeSkipsBlankLinesAndDropsTheRest", "A\r  \r  -12 years\r",
                  [](CharacterRecord& r) { r.Age = -12; }},
        FieldCase{"AgeAsksAgainAfterAWord", "Aold\r70000\r33\r",
                  [](CharacterRecord& r) { r.Age = 33; }},
        FieldCase{"CashNegative", "M-300\r", [](CharacterRecord& r) { r.Cash = -300; }},
        FieldCase{"Wounds", "o+4\r", [](CharacterRecord& r) { r.Wounds = 4; }},
        FieldCase{"SkillPoints", "K-32768\r", [](CharacterRecord& r) { r.SkillPoints = -32768; }},
        FieldCase{"GenerationPoints", "G32767\r",
                  [](CharacterRecord& r) { r.GenerationPoints = 32767; }},
        FieldCase{"Weight", "W180 pounds\r", [](CharacterRecord& r) { r.Weight = "180 pounds"; }},
        FieldCase{"HeightEmptied", "H\r", [](CharacterRecord& r) { r.Height = ""; }},
        FieldCase{"NameCutTo30", "EBartholomew Jedediah Whitcombe the Third\r",
                  [](CharacterRecord& r) { r.CharacterName = "Bartholomew Jedediah Whitcombe"; }},
        FieldCase{"StrengthRefundsOldValue", "CS12\rQ",
                  [](CharacterRecord& r) {
                    // The old 8 gives back 7, so 10 becomes 17, and the new 12 is not charged.
                    r.Strength = 12;
                    r.GenerationPoints = 17;
                  }},
        FieldCase{"StrengthZeroBecomesOne", "Cs0\rQ",
                  [](CharacterRecord& r) {
                    // The refund comes before the answer is judged, so a 0 that turns into 1
                    // leaves the same 17 points as a good answer.
                    r.Strength = 1;
                    r.GenerationPoints = 17;
                  }},
        FieldCase{"StrengthSixteenBecomesOne", "CS16\rQ",
                  [](CharacterRecord& r) {
                    // 16 is the first value above the range, and it falls to 1 rather than to 15.
                    r.Strength = 1;
                    r.GenerationPoints = 17;
                  }},
        FieldCase{"ConcentrationTwentyBecomesOne", "CC20\rQ",
                  [](CharacterRecord& r) {
                    // Concentration stood at 6, so 5 points come back: 10 + 5 = 15.
                    r.Concentration = 1;
                    r.GenerationPoints = 15;
                  }},
        FieldCase{"StatWordOrHugeBecomesOne", "CAmany\rI99999\rQ",
                  [](CharacterRecord& r) {
                    // A word and a number too big for 16 bits both count as 0 and end as 1.
                    // Agility 4 gives back 3 points and Intelligence 1 none, so 10 becomes 13.
                    r.Agility = 1;
                    r.Intelligence = 1;
                    r.GenerationPoints = 13;
                  }},
        FieldCase{"AllFiveStats", "CS2\rA3\rC4\rI5\rH\r\r15\rQ",
                  [](CharacterRecord& r) {
                    // The two bare returns before 15 are blank lines, which the prompt passes
                    // over, so Charisma still gets its 15. Q then leaves the statistics screen.
                    r.Strength = 2;
                    r.Agility = 3;
                    r.Concentration = 4;
                    r.Intelligence = 5;
                    r.Charisma = 15;
                    r.GenerationPoints = 10 + 7 + 3 + 5;  // no refund for the stats at 1
                  }},
        FieldCase{"RaceAmerican", "R1", [](CharacterRecord& r) { r.Race = "American"; }},
        FieldCase{"RaceMexican", "R4", [](CharacterRecord& r) { r.Race = "Mexican"; }},
        FieldCase{"RaceHalfMexican", "R5", [](CharacterRecord& r) { r.Race = "Half-Mexican"; }},
        FieldCase{"RaceOutOfRangeChangesNothing", "R6R0", [](CharacterRecord&) {}},
        FieldCase{"IndianTribeAskedUntilValid", "R212\r11 \r 9\r",
                  [](CharacterRecord& r) { r.Race = "Navaho"; }},
        FieldCase{"HalfIndian", "R37\r", [](CharacterRecord& r) { r.Race = "Half-Kiowa"; }},
        FieldCase{"SecondLanguageEmptied", "L2\r", [](CharacterRecord& r) { r.Languages[2] = ""; }},
        FieldCase{"FirstLanguage", "L1Sioux\r",
                  [](CharacterRecord& r) { r.Languages[1] = "Sioux"; }},
        FieldCase{"LanguageRefusedOrQuit", "L3xLq", [](CharacterRecord&) {}}),
    [](const ::testing::TestParamInfo<FieldCase>& c) { return std::string(c.param.name); });

// The empty first line is echoed and the age read again without a new prompt, hence the extra line
// break before the 7. The height takes its first line whatever it holds.
TEST_F(EditorTest, SingleFieldPromptScreens) {
  WriteRecords({Character(5)});
  const EditorRun run = Run("A\r7\rHtall\rQ");
  EXPECT_NE(run.out.find(
                std::string("\x1b[2J  \r\n^C1Enter an age for this character.^C7\r\n\r\n7\r\n"_w)),
            std::string::npos);
  EXPECT_NE(run.out.find(std::string(
                "\x1b[2J   \r\n^C1Enter a height for this character.^C7\r\ntall\r\n"_w)),
            std::string::npos);
}

// In the script X is the refused key, the blank ends its pause, and the first Q leaves the
// statistics screen while the second ends the editor.
TEST_F(EditorTest, StatsScreenLayoutAndMessages) {
  CharacterRecord rec = Character(5);
  rec.Strength = 8;
  WriteRecords({rec});
  const EditorRun run = Run("CX S0\rQQ");
  const std::string screen = std::string(
      "\x1b[2J  \r\n"
      "^C3Strength     :^C2 8\r\n"
      "^C3Agility      :^C2 1\r\n"
      "^C3Concentration:^C2 1\r\n"
      "^C3Intelligence :^C2 1\r\n"
      "^C3Charisma     :^C2 1\r\n"
      "   \r\n"
      "^C2<^C3S^C2>^C1trength ^C2<^C3A^C2>^C1gility ^C2<^C3C^C2>^C1oncentration "
      "^C2<^C3I^C2>^C1ntelligence\r\n"
      "^C1C^C2<^C3h^C2>^C1arisma ^C2<^C3Q^C2>^C1uit\r\n"
      "\r\n^C6Press the right keys dummy!^C1\r\n^C3[PAUSE]"_w);
  EXPECT_NE(run.out.find(screen), std::string::npos);
  // No pause follows the range message: the screen is cleared right after it and drawn again with
  // the value now at 1.
  EXPECT_NE(
      run.out.find(std::string("\r\n^C1Enter thier new Strength.^C7\r\n0\r\n"
                               "^C6They cannot have any stat higher that 15.^C1\r\n\x1b[2J"_w)),
      std::string::npos);
}

// The answer x names no tribe, so the tribe screen comes a second time, and 3 then picks Cherokee.
TEST_F(EditorTest, RaceAndTribeScreens) {
  WriteRecords({Character(5)});
  const EditorRun run = Run("R2x\r3\rQ");
  EXPECT_NE(
      run.out.find(std::string(
          "\x1b[2J\r\n^C31:^C2 American\r\n^C32:^C2 Indian\r\n^C33:^C2 Half-Indian\r\n"
          "^C34:^C2 Mexican\r\n^C35:^C2 Half-Mexican\r\n\r\n^C1Choose thier characters race.\r\n"_w)),
      std::string::npos);
  const std::string tribes = std::string(
      "\x1b[2J\r\n"
      "^C31:^C2 Apache   ^C3 2:^C2 Arapaho   ^C3 3:^C2 Cherokee   ^C3 4:^C2 Cheyenne\r\n"
      "^C35:^C2 Comanche ^C3 6:^C2 Crow      ^C3 7:^C2 Kiowa      ^C3 8:^C2 Mandan\r\n"
      "^C39:^C2 Navaho   ^C310:^C2 Pawnee    ^C311:^C2 Sioux\r\n"
      "\r\n^C1Which Tribe?\r\n"_w);
  // One drawing for each of the two answers, the refused one and the good one.
  EXPECT_EQ(Count(run.out, tribes), 2u);
  // The literal is split because a 2 right after \x03 would be read as one more hex digit of the
  // escape.
  EXPECT_NE(run.out.find("Race:\x03"
                         "2 Cherokee"),
            std::string::npos);
}

// A refused number ends the language screen, so the second try has to begin with L again. The
// sheet joins both languages once the second one is filled.
TEST_F(EditorTest, LanguageScreenAndRefusal) {
  CharacterRecord rec = Character(5);
  WriteRecords({rec});
  const EditorRun run = Run("L3xL2Apache\rQ");
  EXPECT_NE(
      run.out.find(std::string("\x1b[2J\r\n^C11: ^C7English\r\n^C12: ^C7<Blank>\r\n\r\n"
                               "^C2<^C3#^C2>^C1 of language to change or ^C2<^C3Q^C2>^C1uit.\r\n"
                               "\r\n^C6Must be 1 thru 2.^C7\r\n\r\n\x1b[2J"_w)),
      std::string::npos);
  EXPECT_NE(run.out.find(std::string("^C12: ^C7Apache\r\n"_w)), std::string::npos);
  EXPECT_NE(run.out.find("English and Apache"), std::string::npos);
}

}  // namespace
}  // namespace dwx::testing
