#include <string>

#include "common/entry.h"
#include "common/tables.h"
#include "common/wwiv.h"
#include "editor/trading_post.h"

namespace dwx {

namespace {

constexpr size_t kLeftColumnWidth = 40;  // where the right-hand entries start, on screen
constexpr int kWeaponCount = kLastWeapon;
constexpr int kEquipmentCount = kItemCount - kLastWeapon;
// Has to be even: the second page then starts at 27, an odd number, and keeps odd numbers on the
// left.
constexpr int kFirstPageLast = 26;

std::string RightAligned2(int n) {
  return std::string(n < 10 ? " " : "").append(std::to_string(n));
}

// One list entry; visible counts the characters that show on screen.
struct Entry {
  std::string bytes;
  size_t visible = 0;
};

Entry WeaponEntry(int weapon) {
  const std::string number = RightAligned2(weapon);
  const std::string name(ItemCatalogue[weapon]);
  const std::string price = std::to_string(ItemPrices[weapon]);
  Entry e;
  e.bytes =
      std::string("^C3"_w) + number + std::string(":^C2"_w) + name + std::string("^C7 $"_w) + price;
  // Colour codes take no room on screen and are left out. A two-character number, colon,
  // ten-letter name, " $" and three-digit price make 2+1+10+2+3 = 18, so 22 spaces follow.
  e.visible = number.size() + 1 + name.size() + 2 + price.size();
  return e;
}

Entry EquipmentEntry(int equipment) {
  const int item = equipment + kLastWeapon;
  const std::string number = RightAligned2(equipment);
  const std::string name(ItemCatalogue[item]);
  const std::string price = std::to_string(ItemPrices[item]);
  Entry e;
  e.bytes = std::string("^C3"_w) + number + std::string(":^C2 "_w) + name + std::string(" ^C7$"_w) +
            price;
  // One more than for a weapon of the same lengths, because a space follows the colon.
  e.visible = number.size() + 2 + name.size() + 2 + price.size();
  return e;
}

// Rows of two entries, first..last, odd numbers on the left.
template <typename MakeEntry>
void WriteTwoColumns(Console& con, int first, int last, MakeEntry make) {
  for (int left = first; left <= last; left += 2) {
    const Entry e = make(left);
    con.Write(e.bytes);
    // With an odd last number the final row has a left entry only.
    if (left + 1 <= last) {
      // The test also guards the subtraction: both sides are unsigned, and an entry wider than 40
      // would wrap to a huge count.
      if (e.visible < kLeftColumnWidth) con.Write(std::string(kLeftColumnWidth - e.visible, ' '));
      con.Write(make(left + 1).bytes);
    }
    con.WriteLine();
  }
}

// Puts item into the first free slot. Returns false when every slot is in use.
bool Give(EditorState& ed, int16_t item) {
  const int slot = FirstFreeSlot(ed.rec);
  // Slots count from 1, which leaves 0 free to mean that none was found.
  if (slot == 0) return false;
  ed.rec.Inventory[slot] = item;
  return true;
}

void Scold(Console& con) {
  con.WriteLine();
  con.WriteLine("^C6Press the right key you moron!^C1"_w);
  Pause(con);
}

}  // namespace

void GiveWeapon(EditorState& ed) {
  Console& con = ed.con;
  for (;;) {
    con.ClearScreen();
    WriteTwoColumns(con, 1, kWeaponCount, WeaponEntry);
    con.WriteLine();
    con.WriteLine(
        "^C3<^C2#^C3>^C1 of weapon to give ^C3<^C2Q^C3>^C1uit to main menu ^C3<^C2?^C3>^C1Menu"_w);
    const std::string answer = ItemAnswer(con);
    if (answer == "Q") return;
    if (answer == "?") continue;
    const int16_t n = ParseLineNumber(answer);
    if (n < 1 || n > kWeaponCount) {
      Scold(con);
      continue;
    }
    con.WriteLine();
    // Give runs while the argument is evaluated, so the item is already in the record when the
    // message appears.
    con.WriteLine(Give(ed, n) ? "^C1Weapon Given."_w : "^C6He cannot carry anymore!^C1"_w);
    Pause(con);
  }
}

void GiveEquipment(EditorState& ed) {
  Console& con = ed.con;
  // Kept outside the loop so that the same page returns after a gift or a scolding.
  bool second_page = false;
  for (;;) {
    con.ClearScreen();
    con.WriteLine();
    if (second_page) {
      WriteTwoColumns(con, kFirstPageLast + 1, kEquipmentCount, EquipmentEntry);
    } else {
      WriteTwoColumns(con, 1, kFirstPageLast, EquipmentEntry);
    }
    con.WriteLine();
    con.WriteLine(
        "^C3<^C2#^C3>^C1 of Equipment to give ^C3<^C2Q^C3>^C1uit to main menu ^C3<^C2?^C3>^C1Menu ^C3<^C2M^C3>^C1More"_w);
    const std::string answer = ItemAnswer(con);
    if (answer == "M") {
      second_page = !second_page;
      continue;
    }
    if (answer == "Q") return;
    if (answer == "?") continue;
    const int16_t n = ParseLineNumber(answer);
    // Checked against the full count and not the page shown, so number 30 can be given from the
    // first page.
    if (n < 1 || n > kEquipmentCount) {
      Scold(con);
      continue;
    }
    // Equipment 1 becomes item kLastWeapon + 1. The sum is an int, hence the cast back.
    con.WriteLine(Give(ed, static_cast<int16_t>(n + kLastWeapon))
                      ? "^C1Equipment given."_w
                      : "^C6He cannot carry anymore!^C1"_w);
    Pause(con);
  }
}

}  // namespace dwx
