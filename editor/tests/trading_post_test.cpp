// The editor's trading post: give screens, deleting slots, special items.

#include <gtest/gtest.h>

#include <map>

#include "editor/tests/editor_fixture.h"

namespace dwx::testing {
namespace {

// The trading post is opened with T from the editor menu and driven by scripted keys. The
// table-driven test seeds inventory slots, runs the keys, saves, and compares the occupied slots
// read back from the file; the special items test checks saved text in the same way. The others
// match whole stretches of screen output, with Pad building the fixed-width name columns. Lists
// take a line ended by Enter, menus a single key, and a space answers the pause after a message.
std::string Pad(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

struct InventoryCase {
  const char* name;
  // Slots left out are empty.
  std::map<int, int16_t> before;  // slot -> item
  std::string keys;               // after T, ending back at the editor menu
  // The whole inventory is compared, so an item in an unlisted slot fails the case.
  std::map<int, int16_t> after;
  const char* message;  // shown somewhere, or nullptr
};

// Each slot holds the item of its own number, so a slot that was changed or shifted shows up in
// the comparison.
std::map<int, int16_t> FullInventory() {
  std::map<int, int16_t> slots;
  for (int s = 1; s <= kInventorySlots; ++s) slots[s] = static_cast<int16_t>(s);
  return slots;
}

// The map is taken by value, so the caller's inventory stays as it was; an item already in the
// slot is replaced.
std::map<int, int16_t> With(std::map<int, int16_t> slots, int slot, int16_t item) {
  slots[slot] = item;
  return slots;
}

class InventoryTest : public EditorTest, public ::testing::WithParamInterface<InventoryCase> {};

TEST_P(InventoryTest, SlotsAfterwards) {
  CharacterRecord rec = Character(5);
  rec.Cash = 77;
  for (const auto& [slot, item] : GetParam().before) rec.Inventory[slot] = item;
  WriteRecords({rec});
  const EditorRun run = Run("T" + GetParam().keys + "SQ");
  ASSERT_EQ(run.code, 0);
  const CharacterRecord saved = ReadRecords()[0];
  // Zero marks an empty slot. Leaving those out gives the same sparse form as the expected map.
  std::map<int, int16_t> after;
  for (int s = 1; s <= kInventorySlots; ++s) {
    if (saved.Inventory[s] != 0) after[s] = saved.Inventory[s];
  }
  EXPECT_EQ(after, GetParam().after);
  // Giving and deleting items must not touch the character's money.
  EXPECT_EQ(saved.Cash, 77);
  if (GetParam().message) {
    EXPECT_NE(run.out.find(GetParam().message), std::string::npos);
  }
}

// Weapons are items 1 to 33 and equipment number n is item 33 + n, so equipment 1 is stored as 34,
// 27 as 60 and 54 as 87. A gift goes into the lowest free slot: after D17 on a full inventory,
// equipment 2 lands in slot 17 as item 35. "1 " with its trailing space is refused like a word.
// Numbers outside the delete list, 41 and 0, ask again without a pause, while an empty slot brings
// a message. Item 200 has no name but can still be deleted.
INSTANTIATE_TEST_SUITE_P(
    Cases, InventoryTest,
    ::testing::Values(
        InventoryCase{"WeaponIntoFirstFreeSlot",
                      {{1, 5}, {3, 9}},
                      "GW1\r Q\rL",
                      {{1, 5}, {2, 1}, {3, 9}},
                      "Weapon Given."},
        InventoryCase{"SameWeaponTwice", {}, "GW33\r 33\r q\rL", {{1, 33}, {2, 33}}, nullptr},
        InventoryCase{"EquipmentNumbersFollowTheWeapons",
                      {},
                      "GE1\r 54\r Q\rL",
                      {{1, 34}, {2, 87}},
                      "Equipment given."},
        InventoryCase{"SecondPageGivesTheSameNumbers", {}, "GEM\r27\r Q\rL", {{1, 60}}, nullptr},
        InventoryCase{"FullInventoryRefuses", FullInventory(), "GW1\r Q\rGE1\r Q\rL",
                      FullInventory(), "He cannot carry anymore!"},
        InventoryCase{"DeletedSlotIsFilledFirst", FullInventory(), "D17\r Q\rGE2\r Q\rL",
                      With(FullInventory(), 17, 35), "Equipment deleted."},
        InventoryCase{
            "DeleteWeapon", {{3, 9}, {4, 40}}, "D3\r Q\rL", {{4, 40}}, "Equipment deleted."},
        InventoryCase{"DeleteEmptySlotRefused",
                      {{3, 9}},
                      "D4\r Q\rL",
                      {{3, 9}},
                      "Press the right keys you idiot!"},
        InventoryCase{"DeleteOutsideListAsksAgain", {{3, 9}}, "D41\r0\rQ\rL", {{3, 9}}, nullptr},
        InventoryCase{
            "EquipmentPast54Refused", {}, "GE55\r Q\rL", {}, "Press the right key you moron!"},
        InventoryCase{
            "WeaponPast33Refused", {}, "GW34\r Q\rL", {}, "Press the right key you moron!"},
        InventoryCase{"WordRefused", {}, "GWsix\r 1 \r Q\rL", {}, "Press the right key you moron!"},
        InventoryCase{"PlaceholderItemDeleted", {{1, 200}}, "D1\r Q\rL", {}, "Unknown item 200"}),
    [](const ::testing::TestParamInfo<InventoryCase>& c) { return std::string(c.param.name); });

TEST_F(EditorTest, TradingPostMenuAndItsScoldings) {
  WriteRecords({Character(5)});
  // Each x is a wrong key, followed by a space for the pause. The post's menu appears on entry,
  // after the first scolding, and after Q leaves the weapon list, which makes three.
  const EditorRun run = Run("Tx Gx WQ\rLQ");
  const std::string menu = std::string(
      "\x1b[2J\r\n"
      "            ^C3............................................\r\n"
      "            ^C3:        Dustwhistler Trading Post         :\r\n"
      "            ^C3:..........................................:\r\n"
      "\r\n"
      "^C3<^C2G^C3>^C1ive  ^C3<^C2D^C3>^C1elete  ^C3<^C2L^C3>^C1eave  ^C3<^C2S^C3>^C1pecial "
      "Items\r\n"
      "^C5Choice> ^C7"_w);
  EXPECT_EQ(Count(run.out, menu), 3u);
  EXPECT_NE(run.out.find(menu + "X\r\n" +
                         std::string("^C6Come on dummy! Press the right keys!^C1\r\n^C3[PAUSE]"_w)),
            std::string::npos);
  const std::string ask =
      std::string("\r\n^C3<^C2W^C3>^C1eapons or ^C3<^C2E^C3>^C1quipment\r\n^C5Choice> ^C7"_w);
  // A wrong key here repeats this question and does not fall back to the post's menu.
  EXPECT_NE(
      run.out.find(ask + "X\r\n" + std::string("^C6Press the right key dwebe!^C1\r\n^C3[PAUSE]"_w) +
                   ask + "W"),
      std::string::npos);
}

TEST_F(EditorTest, WeaponListColumns) {
  WriteRecords({Character(5)});
  const EditorRun run = Run("TGWQ\rLQ");
  // Two weapons share a row, with names padded to 31 and one-digit numbers to two places. A number
  // follows its colour digit directly, so ^C331 further down is colour 3 and weapon 31.
  const std::string first_row = std::string("^C3 1:^C2"_w) + Pad("Henry .44 Rifle", 31) +
                                std::string("^C7 $40"_w) + "  " + std::string("^C3 2:^C2"_w) +
                                Pad("Winchester .44 Carbine", 31) + std::string("^C7 $35\r\n"_w);
  EXPECT_NE(run.out.find(std::string("\x1b[2J") + first_row), std::string::npos);
  // The count of 33 is odd, so the last weapon has a row to itself and its line ends right after
  // the price.
  const std::string last_rows =
      std::string("^C331:^C2"_w) + Pad("Bow", 31) + std::string("^C7 $12"_w) + "  " +
      std::string("^C332:^C2"_w) + Pad("Axe", 31) + std::string("^C7 $10\r\n^C333:^C2"_w) +
      Pad("Bayonet", 31) +
      std::string(
          "^C7 $7\r\n\r\n"
          "^C3<^C2#^C3>^C1 of weapon to give ^C3<^C2Q^C3>^C1uit to main menu ^C3<^C2?^C3>^C1Menu\r\n"_w);
  EXPECT_NE(run.out.find(last_rows), std::string::npos);
}

TEST_F(EditorTest, EquipmentPagesFlipAndStartOnTheFirst) {
  WriteRecords({Character(5)});
  const EditorRun run = Run("TGEm\r?\rM\rQ\rGEQ\rLQ");
  // Names take 23 columns here and prices 12 before the second column begins: $40 is followed by 9
  // spaces, $100 by 8 and $1 by 10.
  const std::string page1 = std::string("\x1b[2J\r\n^C3 1:^C2 "_w) + Pad("Saddle and Blanket", 23) +
                            std::string(" ^C7$40"_w) + std::string(9, ' ') +
                            std::string("^C3 2:^C2 "_w) + Pad("Bridle and Bit", 23) +
                            std::string(" ^C7$15\r\n"_w);
  const std::string page2 = std::string("\x1b[2J\r\n^C327:^C2 "_w) + Pad("Wagon", 23) +
                            std::string(" ^C7$100"_w) + std::string(8, ' ') +
                            std::string("^C328:^C2 "_w) + Pad("Covered Wagon", 23) +
                            std::string(" ^C7$150\r\n"_w);
  const std::string page2_end =
      std::string("^C353:^C2 "_w) + Pad("Cards", 23) + std::string(" ^C7$1"_w) +
      std::string(10, ' ') + std::string("^C354:^C2 "_w) + Pad("Bandanna", 23) +
      std::string(
          " ^C7$1\r\n\r\n"
          "^C3<^C2#^C3>^C1 of Equipment to give ^C3<^C2Q^C3>^C1uit to main menu ^C3<^C2?^C3>^C1Menu ^C3<^C2M^C3>^C1More\r\n"_w);
  EXPECT_EQ(Count(run.out, page1), 3u);  // first, after M twice, and on the second entry
  EXPECT_EQ(Count(run.out, page2), 2u);  // after m and again after ?
  EXPECT_EQ(Count(run.out, page2_end), 2u);
  // The last first page must come after a second page, which shows that the pages were really
  // turned.
  EXPECT_LT(run.out.find(page2), run.out.rfind(page1));
}

TEST_F(EditorTest, DeleteListLayout) {
  CharacterRecord rec = Character(5);
  rec.Inventory[1] = 1;
  // Items 34 and 36 are equipment 1 and 3, so the list mixes both kinds of item.
  rec.Inventory[2] = 34;
  rec.Inventory[3] = 36;
  rec.Inventory[12] = 2;
  WriteRecords({rec});
  const EditorRun run = Run("TDQ\rLQ");
  // Slots run in pairs across the rows, and an empty slot keeps its place. A left cell is 35
  // columns wide: 4 for the number and 31 for the name, so the 23-column hat gets 8 more spaces.
  // The three blank rows are slots 5 to 10; slot 11 is blank too, which puts slot 12 in the right
  // column. An empty right cell adds nothing.
  const std::string rows = std::string("\x1b[2J ^C31: ^C2"_w) + Pad("Henry .44 Rifle", 31) +
                           std::string("  ^C32: ^C2"_w) + Pad("Saddle and Blanket", 23) + "\r\n" +
                           std::string(" ^C33: ^C2"_w) + Pad("Cowboy Hat", 23) +
                           std::string(8, ' ') + "\r\n" + std::string(35, ' ') + "\r\n" +
                           std::string(35, ' ') + "\r\n" + std::string(35, ' ') + "\r\n" +
                           std::string(35, ' ') + std::string(" ^C312: ^C2"_w) +
                           Pad("Winchester .44 Carbine", 31) + "\r\n";
  EXPECT_NE(run.out.find(rows), std::string::npos);
  // The last pair of slots is empty, so its blank left cell comes directly before the prompt.
  EXPECT_NE(
      run.out.find(
          std::string(35, ' ') + "\r\n\r\n" +
          std::string(
              "^C3<^C2#^C3>^C1 of equipment/weapon to delete ^C3<^C2Q^C3>^C1uit to main menu ^C3<^C2?^C3>^C1Menu\r\n"_w)),
      std::string::npos);
}

TEST_F(EditorTest, SpecialItems) {
  CharacterRecord rec = Character(5);
  rec.SpecialItems[2] = "Lucky coin";
  WriteRecords({rec});
  // The digit picks an item without Enter, and the text follows up to \r. An empty line clears
  // item 2, and 7 is refused. Q leaves the items, L the post, and S saves before the final Q.
  const EditorRun run = Run("TS1A silver pocket watch with an engraved lid\r2\r7 3Deed\rQLSQ");
  const CharacterRecord saved = ReadRecords()[0];
  // The text is cut at 30 characters, and the space that falls on the thirtieth is kept.
  EXPECT_EQ(saved.SpecialItems[1], "A silver pocket watch with an ");
  EXPECT_EQ(saved.SpecialItems[2], "");
  EXPECT_EQ(saved.SpecialItems[3], "Deed");
  const std::string first = std::string(
      "\x1b[2J\r\n\r\n\r\n\r\n\r\n"
      "^C11:^C7 <Blank>\r\n^C12:^C7 Lucky coin\r\n^C13:^C7 <Blank>\r\n^C14:^C7 <Blank>\r\n"
      "^C15:^C7 <Blank>\r\n\r\n\r\n"
      "^C2<^C3#^C2>^C1 of special item to change or ^C2<^C3Q^C2>^C1uit.\r\n^C11: ^C7"_w);
  EXPECT_NE(run.out.find(first), std::string::npos);
  // Item 2 held the coin on the first screen, so this line can only come from a redraw after it
  // was cleared.
  EXPECT_NE(run.out.find(std::string("^C12:^C7 <Blank>\r\n"_w)), std::string::npos);
  EXPECT_NE(run.out.find(std::string("uit.\r\n\r\n^C6Must be 1 thru 5.^C7\r\n\r\n\x1b[2J"_w)),
            std::string::npos);
}

}  // namespace
}  // namespace dwx::testing
