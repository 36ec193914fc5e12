#include <string>

#include "common/race_screens.h"
#include "common/tables.h"
#include "common/wwiv.h"
#include "editor/field_commands.h"

namespace dwx {

namespace {

// The tribe screen until a tribe from the table is given; half: "Half-" before its name.
void ChooseTribe(EditorState& ed, bool half) {
  ed.rec.Race = (half ? "Half-" : "") + std::string(TribeTable[AskTribe(ed.con, "")]);
}

}  // namespace

// Only the Race text changes: natural skills, languages, modifiers and cash stay.
void EditRace(EditorState& ed) {
  switch (AskRace(ed.con, "^C1Choose thier characters race."_w)) {
    case 1:
      ed.rec.Race = "American";
      break;
    case 2:
      ChooseTribe(ed, false);
      break;
    case 3:
      ChooseTribe(ed, true);
      break;
    case 4:
      ed.rec.Race = "Mexican";
      break;
    case 5:
      ed.rec.Race = "Half-Mexican";
      break;
    default:
      break;
  }
}

}  // namespace dwx
