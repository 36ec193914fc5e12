/*
 * Shows the working record's inventory in two columns and empties the slots the sysop picks, until
 * Q. Only the record in memory changes here; the character file is not touched.
 */
#include <string>

#include "common/entry.h"
#include "common/tables.h"
#include "common/wwiv.h"
#include "editor/trading_post.h"

namespace dwx {

namespace {

constexpr size_t kEmptyLeftWidth = 35;
constexpr size_t kEquipmentPadding = 8;

void WriteSlotList(Console& con, const CharacterRecord& rec) {
  // Row r holds slots 2r-1 and 2r, so row 5 shows 9 and 10. Slots count from 1.
  for (int row = 1; row <= kInventorySlots / 2; ++row) {
    const int left = 2 * row - 1;
    const int right = 2 * row;
    const int16_t left_item = rec.Inventory[left];
    if (left_item > 0) {
      // One space before a single-digit number keeps 9 in line with 10.
      if (left < 10) con.Write(" ");
      con.Write("^C3"_w);
      con.Write(static_cast<long>(left));
      con.Write(": ^C2"_w);
      con.Write(ItemName(left_item));
      if (left_item > kLastWeapon) con.Write(std::string(kEquipmentPadding, ' '));
    } else {
      // An empty left slot still takes up its width, or the right-hand entry would slide to the
      // left edge.
      con.Write(std::string(kEmptyLeftWidth, ' '));
    }
    const int16_t right_item = rec.Inventory[right];
    if (right_item > 0) {
      if (right < 10) con.Write(" ");
      con.Write(" ^C3"_w);
      con.Write(static_cast<long>(right));
      con.Write(": ^C2"_w);
      con.Write(ItemName(right_item));
    }
    con.WriteLine();
  }
}

}  // namespace

// Deleting leaves a hole; the slot is filled again by the next item given.
void DeleteItem(EditorState& ed) {
  Console& con = ed.con;
  for (;;) {
    con.ClearScreen();
    WriteSlotList(con, ed.rec);
    con.WriteLine();
    con.WriteLine(
        "^C3<^C2#^C3>^C1 of equipment/weapon to delete ^C3<^C2Q^C3>^C1uit to main menu ^C3<^C2?^C3>^C1Menu"_w);
    const std::string answer = ItemAnswer(con);
    if (answer == "?") continue;
    if (answer == "Q") return;
    const int16_t slot = ParseLineNumber(answer);
    // This must come before the lookup below, which uses the number as an array index.
    if (slot < 1 || slot > kInventorySlots) continue;
    con.WriteLine();
    if (ed.rec.Inventory[slot] == 0) {
      con.WriteLine("^C6Press the right keys you idiot!^C1"_w);
      Pause(con);
      continue;
    }
    con.WriteLine("^C1Equipment deleted."_w);
    Pause(con);
    // Zero marks a free slot; the next turn of the loop lists it as empty.
    ed.rec.Inventory[slot] = 0;
  }
}

}  // namespace dwx
