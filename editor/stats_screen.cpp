/*
 * Shows the statistics and changes one of them per round until Q. The screen and the key lookup
 * walk the same table, so a row added there appears in both. A change goes straight into the
 * working record: the old value is settled against GenerationPoints first, then the answer is read
 * and brought into range.
 */
#include <string>
#include <string_view>

#include "common/entry.h"
#include "common/wwiv.h"
#include "editor/field_commands.h"

namespace dwx {

namespace {

struct StatRow {
  // Compared as an upper-case letter. Charisma answers to H because C already means Concentration.
  uint8_t key;
  // A pointer to the member, so one piece of code can show and change whichever statistic the row
  // names.
  int16_t CharacterRecord::*field;
  std::string_view label;
  std::string_view prompt;
};

const StatRow kStats[] = {
    {'S', &CharacterRecord::Strength, "^C3Strength     :^C2 "_w,
     "^C1Enter thier new Strength.^C7"_w},
    {'A', &CharacterRecord::Agility, "^C3Agility      :^C2 "_w, "^C1Enter thier new Agility.^C7"_w},
    {'C', &CharacterRecord::Concentration, "^C3Concentration:^C2 "_w,
     "^C1Enter thier new Concentration.^C7"_w},
    {'I', &CharacterRecord::Intelligence, "^C3Intelligence :^C2 "_w,
     "^C1Enter thier new Intelligence.^C7"_w},
    {'H', &CharacterRecord::Charisma, "^C3Charisma     :^C2 "_w,
     "^C1Enter thier new Charisma.^C7"_w},
};

constexpr int16_t kLowestStat = 1;
constexpr int16_t kHighestStat = 15;

// Blank lines are passed over; an answer that is no 16-bit number counts as out of range.
int16_t StatAnswer(Console& con) {
  for (;;) {
    const std::string line = con.ReadLine(255);
    if (IsBlankLine(line)) continue;
    const auto value = ParseValueNumber(line);
    return value.value_or(0);
  }
}

void WriteStatsScreen(EditorState& ed) {
  Console& con = ed.con;
  con.ClearScreen();
  con.WriteLine("  ");
  for (const StatRow& row : kStats) {
    con.Write(row.label);
    con.Write(static_cast<long>(ed.rec.*row.field));
    con.WriteLine();
  }
  con.WriteLine("   ");
  con.WriteLine(
      "^C2<^C3S^C2>^C1trength ^C2<^C3A^C2>^C1gility ^C2<^C3C^C2>^C1oncentration ^C2<^C3I^C2>^C1ntelligence"_w);
  con.WriteLine("^C1C^C2<^C3h^C2>^C1arisma ^C2<^C3Q^C2>^C1uit"_w);
}

}  // namespace

// Changing a statistic refunds its old value above 1 into the generation points and charges
// nothing for the new one.
void ChangeStats(EditorState& ed) {
  Console& con = ed.con;
  for (;;) {
    WriteStatsScreen(ed);
    const uint8_t key = KeyEntry(con);
    if (key == 'Q') return;
    const StatRow* chosen = nullptr;
    for (const StatRow& row : kStats) {
      if (row.key == key) chosen = &row;
    }
    if (!chosen) {
      con.WriteLine();
      con.WriteLine("^C6Press the right keys dummy!^C1"_w);
      Pause(con);
      continue;
    }
    int16_t& stat = ed.rec.*chosen->field;
    // Strength 8 with 10 points left gives 10 + 8 - 1 = 17. This must happen before stat is
    // cleared, and a statistic at 1 gives nothing back.
    ed.rec.GenerationPoints = static_cast<int16_t>(ed.rec.GenerationPoints + stat - 1);
    stat = 0;
    con.WriteLine();
    con.WriteLine(chosen->prompt);
    stat = StatAnswer(con);
    // A 0 from StatAnswer and a typed 16 both end as 1, not as the old value, which has already
    // been refunded.
    if (stat < kLowestStat || stat > kHighestStat) {
      stat = kLowestStat;
      con.WriteLine("^C6They cannot have any stat higher that 15.^C1"_w);
    }
  }
}

}  // namespace dwx
