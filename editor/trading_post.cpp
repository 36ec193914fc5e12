/*
 * Runs a looping menu that reads one key per pass and hands the same EditorState to the chosen
 * screen, then redraws until L is pressed. Giving goes through a second prompt that accepts only W
 * or E. The helpers name an item, find a free inventory slot and read a typed answer.
 */
#include "editor/trading_post.h"

#include <cstdio>
#include <string>

#include "common/entry.h"
#include "common/tables.h"
#include "common/wwiv.h"

namespace dwx {

namespace {

constexpr size_t kEquipmentNameWidth = 23;

// Asks until W or E is given, then runs that give screen.
void GiveMenu(EditorState& ed) {
  Console& con = ed.con;
  for (;;) {
    con.WriteLine();
    con.WriteLine("^C3<^C2W^C3>^C1eapons or ^C3<^C2E^C3>^C1quipment"_w);
    con.Write("^C5Choice> "_w);
    // KeyEntry never returns a lowercase letter, so testing for capitals is enough.
    const uint8_t key = KeyEntry(con);
    con.Write("^C7"_w);
    con.Write(std::string(1, static_cast<char>(key)));
    if (key == 'W') {
      GiveWeapon(ed);
      return;
    }
    if (key == 'E') {
      GiveEquipment(ed);
      return;
    }
    con.WriteLine();
    con.WriteLine("^C6Press the right key dwebe!^C1"_w);
    Pause(con);
  }
}

}  // namespace

std::string ItemName(int16_t item) {
  // Both ends count as valid; 0 and negative numbers also fall through to the placeholder.
  if (item >= 1 && item <= kItemCount) return std::string(ItemCatalogue[item]);
  // Padded like an equipment name, so the list's columns stay aligned.
  char label[24];
  std::snprintf(label, sizeof label, "Unknown item %d", item);
  char padded[48];
  // Item 300 gives a label of 16 characters, so 7 spaces follow it.
  std::snprintf(padded, sizeof padded, "%-*s", static_cast<int>(kEquipmentNameWidth), label);
  return std::string(padded);
}

int FirstFreeSlot(const CharacterRecord& rec) {
  // Slots count from 1, which leaves 0 free to mean a full inventory.
  for (int slot = 1; slot <= kInventorySlots; ++slot) {
    if (rec.Inventory[slot] == 0) return slot;
  }
  return 0;
}

std::string ItemAnswer(Console& con) {
  std::string line = con.ReadLine(255);
  // The empty test must come first, as line[0] is read next; "sword" becomes "Sword".
  if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') {
    line[0] = static_cast<char>(line[0] - 'a' + 'A');
  }
  return line;
}

void TradingPostMenu(EditorState& ed) {
  Console& con = ed.con;
  for (;;) {
    con.ClearScreen();
    con.WriteLine();
    con.WriteLine("            ^C3............................................"_w);
    con.WriteLine("            ^C3:        Dustwhistler Trading Post         :"_w);
    con.WriteLine("            ^C3:..........................................:"_w);
    con.WriteLine();
    con.WriteLine(
        "^C3<^C2G^C3>^C1ive  ^C3<^C2D^C3>^C1elete  ^C3<^C2L^C3>^C1eave  ^C3<^C2S^C3>^C1pecial Items"_w);
    con.Write("^C5Choice> "_w);
    const uint8_t key = KeyEntry(con);
    con.Write("^C7"_w);
    con.Write(std::string(1, static_cast<char>(key)));
    switch (key) {
      case 'G':
        GiveMenu(ed);
        break;
      case 'D':
        DeleteItem(ed);
        break;
      case 'S':
        EditSpecialItems(ed);
        break;
      case 'L':
        return;
      default:
        con.WriteLine();
        con.WriteLine("^C6Come on dummy! Press the right keys!^C1"_w);
        // Without this wait the next pass would clear the message before it could be read.
        Pause(con);
        break;
    }
  }
}

}  // namespace dwx
