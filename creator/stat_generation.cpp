// Command C: the five statistics, bought with generation points.
#include <cstdint>
#include <string_view>

#include "common/console.h"
#include "common/entry.h"
#include "common/wwiv.h"
#include "creator/creator.h"
#include "creator/messages.h"
#include "creator/skill_prices.h"

namespace dwx {

namespace {

// The lowest value is free: a statistic at v has cost v - 1 points, so 15 costs 14.
constexpr int kLowestStat = 1;
constexpr int kHighestStat = 15;

void DrawStatsScreen(Console& con, const CharacterRecord& rec) {
  con.ClearScreen();
  con.WriteLine("  ");
  const struct {
    std::string_view label;
    int16_t value;
  } rows[] = {
      {"^C3Strength     :^C2 "_w, rec.Strength},      {"^C3Agility      :^C2 "_w, rec.Agility},
      {"^C3Concentration:^C2 "_w, rec.Concentration}, {"^C3Intelligence :^C2 "_w, rec.Intelligence},
      {"^C3Charisma     :^C2 "_w, rec.Charisma},
  };
  for (const auto& row : rows) {
    con.Write(row.label);
    con.Write(row.value);
    con.WriteLine();
  }
  con.WriteLine("   ");
  con.Write("^C1You have^C7 "_w);
  con.Write(rec.GenerationPoints);
  con.WriteLine("^C1 generation points left."_w);
  con.WriteLine("  ");
  con.WriteLine(
      "^C2<^C3S^C2>^C1trength ^C2<^C3A^C2>^C1gility ^C2<^C3C^C2>^C1oncentration "
      "^C2<^C3I^C2>^C1ntelligence"_w);
  con.WriteLine("^C1C^C2<^C3h^C2>^C1arisma ^C2<^C3Q^C2>^C1uit"_w);
}

// Gives back what the statistic's value cost, then charges the value the caller enters.
// A value outside 1..15 or one the points do not cover leaves the statistic at 1.
void SetStat(Console& con, CharacterRecord& rec, int16_t& stat, std::string_view prompt) {
  // With Strength 10 and 31 points left, 9 come back and make 40; entering 9 then charges 8 and
  // leaves 32. Refunding first lets the caller spend the points already in this statistic.
  const int64_t points = int64_t{rec.GenerationPoints} + (int64_t{stat} - 1);
  rec.GenerationPoints = Saturate16(points);
  // The old value is given up once its points are back. The assignment at the end of the function
  // replaces this 0 with a value from 1 to 15.
  stat = 0;
  con.WriteLine();
  con.WriteLine(prompt);
  int16_t value = ValueNumberEntry(con, kNotANumber);
  // Zero and negative numbers end here too and get the same message as 16. The value becomes 1,
  // which costs nothing, so the refund is kept.
  if (value < kLowestStat || value > kHighestStat) {
    value = kLowestStat;
    con.WriteLine("^C6You cannot have any stat higher that 15.^C1"_w);
  }
  // The value is within 1 to 15 by now, so the charge is 0 to 14 points.
  const int64_t left = int64_t{rec.GenerationPoints} - (value - 1);
  // GenerationPoints is not touched in this branch and still holds the refund, which matches a
  // statistic put back to 1.
  if (left < 0) {
    con.WriteLine("^C6You do not have that many generation points left.^C1"_w);
    value = kLowestStat;
  } else {
    rec.GenerationPoints = static_cast<int16_t>(left);
  }
  stat = value;
}

}  // namespace

void GenerateStats(Console& con, CharacterRecord& rec) {
  for (;;) {
    DrawStatsScreen(con, rec);
    // The cases are capitals only, yet lower-case keys work as well, because KeyEntry hands back
    // the letter in upper case.
    switch (KeyEntry(con)) {
      case 'S':
        SetStat(con, rec, rec.Strength, "^C1Enter your new Strength.^C7"_w);
        break;
      case 'A':
        SetStat(con, rec, rec.Agility, "^C1Enter your new Agility.^C7"_w);
        break;
      case 'C':
        SetStat(con, rec, rec.Concentration, "^C1Enter your new Concentration.^C7"_w);
        break;
      case 'I':
        SetStat(con, rec, rec.Intelligence, "^C1Enter your new Intelligence.^C7"_w);
        break;
      // Charisma answers to H, since C is taken by Concentration; the menu line marks the h for
      // that reason.
      case 'H':
        SetStat(con, rec, rec.Charisma, "^C1Enter your new Charisma.^C7"_w);
        break;
      case 'Q':
        return;
      default:
        con.WriteLine();
        con.WriteLine("^C6Press the right keys dummy!^C1"_w);
        Pause(con);
        break;
    }
  }
}

}  // namespace dwx
