#include <string>

#include "common/entry.h"
#include "common/tables.h"
#include "common/wwiv.h"
#include "editor/field_commands.h"

namespace dwx {

namespace {

// The tribe screen until a tribe from the table is given; half: "Half-" before its name.
void ChooseTribe(EditorState& ed, bool half) {
  Console& con = ed.con;
  for (;;) {
    con.ClearScreen();
    con.WriteLine();
    con.WriteLine("^C31:^C2 Apache   ^C3 2:^C2 Arapaho   ^C3 3:^C2 Cherokee   ^C3 4:^C2 Cheyenne"_w);
    con.WriteLine("^C35:^C2 Comanche ^C3 6:^C2 Crow      ^C3 7:^C2 Kiowa      ^C3 8:^C2 Mandan"_w);
    con.WriteLine("^C39:^C2 Navaho   ^C310:^C2 Pawnee    ^C311:^C2 Sioux"_w);
    con.WriteLine();
    con.WriteLine("^C1Which Tribe?"_w);
    const int16_t tribe = LineNumberEntry(con);
    if (tribe >= 1 && tribe <= kTribeCount) {
      ed.rec.Race = (half ? "Half-" : "") + std::string(TribeTable[tribe]);
      return;
    }
  }
}

}  // namespace

// Only the Race text changes: natural skills, languages, modifiers and cash stay.
void EditRace(EditorState& ed) {
  Console& con = ed.con;
  con.ClearScreen();
  con.WriteLine();
  con.WriteLine("^C31:^C2 American"_w);
  con.WriteLine("^C32:^C2 Indian"_w);
  con.WriteLine("^C33:^C2 Half-Indian"_w);
  con.WriteLine("^C34:^C2 Mexican"_w);
  con.WriteLine("^C35:^C2 Half-Mexican"_w);
  con.WriteLine();
  con.WriteLine("^C1Choose thier characters race."_w);
  const char key = static_cast<char>(KeyEntry(con));
  switch (ParseLineNumber(std::string_view(&key, 1))) {
    case 1: ed.rec.Race = "American"; break;
    case 2: ChooseTribe(ed, false); break;
    case 3: ChooseTribe(ed, true); break;
    case 4: ed.rec.Race = "Mexican"; break;
    case 5: ed.rec.Race = "Half-Mexican"; break;
    default: break;
  }
}

}  // namespace dwx
