/*
 * Drives GenerateStats, where a caller spreads generation points over five statistics, and
 * compares points, values and screen text. A statistic of value v costs v - 1 points. Each change
 * first refunds the former value and sets the statistic to 1, then checks the new number and
 * charges for it, so a refused entry leaves 1 and the refund. Screen and Ask build the expected
 * text that the tests join together in the order the caller would see it.
 */
#include <gtest/gtest.h>

#include "common/wwiv.h"
#include "creator/tests/chargen_fixture.h"

namespace dwx::chargen_test {
namespace {

const std::string kOutOfRange =
    std::string("^C6You cannot have any stat higher that 15.^C1"_w) + "\r\n";
const std::string kTooFewPoints =
    std::string("^C6You do not have that many generation points left.^C1"_w) + "\r\n";

// The arguments follow the order of the rows on the screen: strength, agility, concentration,
// intelligence, charisma, and then the points left.
std::string Screen(int s, int a, int c, int i, int h, int points) {
  auto row = [](std::string_view label, int v) {
    return std::string(label) + std::to_string(v) + "\r\n";
  };
  return "\x1b[2J  \r\n" + row("^C3Strength     :^C2 "_w, s) + row("^C3Agility      :^C2 "_w, a) +
         row("^C3Concentration:^C2 "_w, c) + row("^C3Intelligence :^C2 "_w, i) +
         row("^C3Charisma     :^C2 "_w, h) + "   \r\n" + std::string("^C1You have^C7 "_w) +
         std::to_string(points) +
         std::string(
             "^C1 generation points left.\r\n"
             "  \r\n"
             "^C2<^C3S^C2>^C1trength ^C2<^C3A^C2>^C1gility ^C2<^C3C^C2>^C1oncentration "
             "^C2<^C3I^C2>^C1ntelligence\r\n"
             "^C1C^C2<^C3h^C2>^C1arisma ^C2<^C3Q^C2>^C1uit\r\n"_w);
}

// typed is the caller's input as echoed, without the Enter that follows it.
std::string Ask(std::string_view stat, std::string_view typed) {
  return "\r\n" + std::string("^C1Enter your new "_w) + std::string(stat) + std::string(".^C7"_w) +
         "\r\n" + std::string(typed) + "\r\n";
}

// 15 costs 14 points, so 40 falls to 26 and then to 12. The refused 14 changes nothing here
// because Concentration was already 1.
TEST(GenerateStats, SpendsAndRefusesPointsScreenByScreen) {
  CommandSession t("s15\ra15\rc14\rq");
  CharacterRecord rec = DefaultCharacter(1);
  GenerateStats(t.con, rec);
  EXPECT_EQ(rec.Strength, 15);
  EXPECT_EQ(rec.Agility, 15);
  EXPECT_EQ(rec.Concentration, 1);  // cost 13 with 12 left: refused
  EXPECT_EQ(rec.GenerationPoints, 12);
  EXPECT_EQ(t.Output(), Screen(1, 1, 1, 1, 1, 40) + Ask("Strength", "15") +
                            Screen(15, 1, 1, 1, 1, 26) + Ask("Agility", "15") +
                            Screen(15, 15, 1, 1, 1, 12) + Ask("Concentration", "14") +
                            kTooFewPoints + Screen(15, 15, 1, 1, 1, 12));
}

TEST(GenerateStats, RulesOfOneStatistic) {
  struct Case {
    const char* what;
    int16_t points, intelligence;  // before
    std::string typed;
    int16_t expect_stat, expect_points;
    std::string message;
  };
  // In the row "0", the former 6 gives back 5, so 5 points become 10 although the entry is
  // refused. With 32767 points the refund of 99 is lost at the limit, and 5 then costs 4, leaving
  // 32763. At -10 points even value 1, which costs nothing, is refused, because 0 is more than
  // -10.
  const Case cases[] = {
      {"cost equal to the points left", 12, 1, "13", 13, 0, ""},
      {"one more than the points", 12, 1, "14", 1, 12, kTooFewPoints},
      {"1 gives everything back", 0, 10, "1", 1, 9, ""},
      {"former value refunded before the charge", 0, 10, "10", 10, 0, ""},
      {"0", 5, 6, "0", 1, 10, kOutOfRange},
      {"negative", 5, 6, "-4", 1, 10, kOutOfRange},
      {"16", 5, 6, "16", 1, 10, kOutOfRange},
      {"largest number", 5, 6, "32767", 1, 10, kOutOfRange},
      {"refused leaves 1, not the former value", 0, 3, "5", 1, 2, kTooFewPoints},
      // Points and values an editor may have stored: sums stop at the 16-bit ends.
      {"refund stops at 32767", 32767, 100, "5", 5, 32763, ""},
      {"negative points", -10, 1, "1", 1, -10, kTooFewPoints},
  };
  for (const auto& c : cases) {
    CommandSession t("i" + c.typed + "\rq");
    CharacterRecord rec = DefaultCharacter(1);
    rec.GenerationPoints = c.points;
    rec.Intelligence = c.intelligence;
    GenerateStats(t.con, rec);
    EXPECT_EQ(rec.Intelligence, c.expect_stat) << c.what;
    EXPECT_EQ(rec.GenerationPoints, c.expect_points) << c.what;
    const std::string& out = t.Output();
    const std::string after_prompt = Ask("Intelligence", c.typed) + c.message + "\x1b[2J";
    EXPECT_NE(out.find(after_prompt), std::string::npos) << c.what;  // no pause after a message
  }
}

TEST(GenerateStats, KeysAndTextThatIsNoNumber) {
  // Lower-case keys, H for Charisma, a wrong key with its pause (the key at the pause is not
  // taken), and a value typed as text before the number.
  CommandSession t(
      "hxy\r7\rx"
      "s"
      "s3\rc2\ra2\rQ");
  CharacterRecord rec = DefaultCharacter(1);
  GenerateStats(t.con, rec);
  EXPECT_EQ(rec.Charisma, 7);
  EXPECT_EQ(rec.Strength, 3);
  EXPECT_EQ(rec.Concentration, 2);
  EXPECT_EQ(rec.Agility, 2);
  // Charisma 7 costs 6, Strength 3 costs 2, and the two statistics raised to 2 cost 1 each, which
  // leaves 30.
  EXPECT_EQ(rec.GenerationPoints, 40 - 6 - 2 - 1 - 1);
  const std::string& out = t.Output();
  EXPECT_NE(
      out.find("xy\r\n" + std::string("^C6That is not a number. Try again.^C1"_w) + "\r\n7\r\n"),
      std::string::npos);
  EXPECT_NE(out.find(std::string("\r\n^C6Press the right keys dummy!^C1\r\n^C3[PAUSE]\x1b[2J"_w)),
            std::string::npos);
}

}  // namespace
}  // namespace dwx::chargen_test
