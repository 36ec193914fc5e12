/*
 * Draws the race and tribe menus and reads the answer: the race as one key, the tribe as a typed
 * number, since it can have two digits.
 */
#include "common/race_screens.h"

#include <cstdint>

#include "common/console.h"
#include "common/entry.h"
#include "common/tables.h"
#include "common/wwiv.h"

namespace dwx {

int AskRace(Console& con, std::string_view prompt) {
  con.ClearScreen();
  con.WriteLine();
  con.WriteLine("^C31:^C2 American"_w);
  con.WriteLine("^C32:^C2 Indian"_w);
  con.WriteLine("^C33:^C2 Half-Indian"_w);
  con.WriteLine("^C34:^C2 Mexican"_w);
  con.WriteLine("^C35:^C2 Half-Mexican"_w);
  con.WriteLine();
  con.WriteLine(prompt);
  const uint8_t key = KeyEntry(con);
  // '3' gives 3; the key '0' and keys that are no digit both give 0, and 6 to 9 come back as
  // typed.
  return (key >= '0' && key <= '9') ? key - '0' : 0;
}

int AskTribe(Console& con, std::string_view gap_line) {
  for (;;) {
    con.ClearScreen();
    con.WriteLine();
    con.WriteLine(
        "^C31:^C2 Apache   ^C3 2:^C2 Arapaho   ^C3 3:^C2 Cherokee   ^C3 4:^C2 Cheyenne"_w);
    con.WriteLine("^C35:^C2 Comanche ^C3 6:^C2 Crow      ^C3 7:^C2 Kiowa      ^C3 8:^C2 Mandan"_w);
    con.WriteLine("^C39:^C2 Navaho   ^C310:^C2 Pawnee    ^C311:^C2 Sioux"_w);
    con.WriteLine(gap_line);
    con.WriteLine("^C1Which Tribe?"_w);
    const int tribe = LineNumberEntry(con);
    // A number outside the table, such as 0, draws the screen again.
    if (tribe >= 1 && tribe <= kTribeCount) return tribe;
  }
}

}  // namespace dwx
