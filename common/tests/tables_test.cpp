/*
 * Checks the fixed tables of skills, tribes, items and prices against copies written out here. The
 * real tables count from 1 and the copies from 0, so entry i is compared with copy i - 1. Names
 * are stored padded with blanks to a fixed width, which the sheet's columns rely on; each width is
 * therefore checked by itself, and the name is compared after Trimmed has taken the blanks off. A
 * name or price changed in the tables has to be changed here too, letter for letter.
 */
#include "common/tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace dwx {
namespace {

// Takes off blanks at the end only; those inside a name stay. An empty or all-blank text gives an
// empty view. The result points into the caller's characters and copies nothing, so it is valid
// only as long as they are.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The skill names as documented, without their padding.
constexpr std::string_view kSkillNames[] = {
    "Agriculture",               // 1
    "Ambidexterity",             // 2
    "Archery",                   // 3
    "Black Smithing",            // 4
    "Climbing",                  // 5
    "Con",                       // 6
    "Cow Hand",                  // 7
    "Demolitions",               // 8
    "First Aid",                 // 9
    "Gambling",                  // 10
    "Hand Guns",                 // 11
    "Hand-to-Hand Combat",       // 12
    "Horsemanship",              // 13
    "Horse Riding",              // 14
    "Indian Customs",            // 15
    "Law",                       // 16
    "Leadership",                // 17
    "Lockpicking/Safecracking",  // 18
    "Perception",                // 19
    "Quick Draw",                // 20
    "Reading/Writing",           // 21
    "Rifles and Shotguns",       // 22
    "Seduction",                 // 23
    "Stealth",                   // 24
    "Survival",                  // 25
    "Swimming",                  // 26
    "Teamster",                  // 27
    "Tracking",                  // 28
};

// The catalogue as documented: name without its padding, and price.
struct Item {
  // Kept without padding, so it can only be compared with a trimmed catalogue entry.
  std::string_view name;
  int16_t price;
};
// The order is the item number, which is also what a character's inventory slots hold: the first
// line is item 1. An item put in the middle would shift the number of each one after it, and the
// weapons must stay together at the front, up to item 33.
constexpr Item kItems[] = {
    {"Henry .44 Rifle", 40},                   // 1
    {"Winchester .44 Carbine", 35},            // 2
    {"Winchester .44 Rifle", 45},              // 3
    {"Winchester .40 Rifle", 40},              // 4
    {"Winchester 12 Gauge Shotgun 36\"", 30},  // 5
    {"Winchester 12 Gauge Shotgun 18\"", 25},  // 6
    {"Remington US Army .45 Bolt Act.", 55},   // 7
    {"Hawken .50 Flintlock Rifle", 35},        // 8
    {"Colt .45", 30},                          // 9
    {"Colt .44", 25},                          // 10
    {"Smith and Wesson Schofield .45", 24},    // 11
    {"Short Barrel Peacemaker .45", 25},       // 12
    {"Starr Army Model DA .44", 50},           // 13
    {"Smith and Wesson Frontier .44", 20},     // 14
    {"Smith and Wesson Frontier .40", 18},     // 15
    {"Remington Frontier .44", 22},            // 16
    {"Spies .38", 15},                         // 17
    {"Colt \"Lightning\" DA .38", 55},         // 18
    {"P.W. Porter Turret Revolver .41", 45},   // 19
    {"Smith and Wesson Pocket .32", 12},       // 20
    {"Colt Newline .41", 10},                  // 21
    {"Remington Elliot .22", 10},              // 22
    {"Reids Knuckleduster .32", 18},           // 23
    {"Philadelphia Derringer .41", 14},        // 24
    {"Colt First Model .41", 16},              // 25
    {"Remington Over-And-Under .41", 17},      // 26
    {"Barns .50 Boot Gun", 20},                // 27
    {"Bowie Knife", 5},                        // 28
    {"Sword", 7},                              // 29
    {"Tomahawk/Hatchet", 7},                   // 30
    {"Bow", 12},                               // 31
    {"Axe", 10},                               // 32
    {"Bayonet", 7},                            // 33
    {"Saddle and Blanket", 40},                // 34
    {"Bridle and Bit", 15},                    // 35
    {"Cowboy Hat", 10},                        // 36
    {"Sombrero", 8},                           // 37
    {"Boots", 12},                             // 38
    {"Chaps", 5},                              // 39
    {"Spurs", 4},                              // 40
    {"Double Holster and Belt", 12},           // 41
    {"Bullets (20)", 3},                       // 42
    {"Powder,Balls,Caps (20)", 2},             // 43
    {"Arrows (20)", 5},                        // 44
    {"Holster and Belt", 8},                   // 45
    {"Rifle Scabbard", 8},                     // 46
    {"Blanket", 2},                            // 47
    {"Matches", 1},                            // 48
    {"Suspender Holsters", 7},                 // 49
    {"Tobacco Pouch", 1},                      // 50
    {"Cigars (10)", 1},                        // 51
    {"Whiskey", 1},                            // 52
    {"Flint and Steel", 1},                    // 53
    {"Pants", 1},                              // 54
    {"Shirt", 1},                              // 55
    {"Coat", 2},                               // 56
    {"Vest", 1},                               // 57
    {"Riding Horse", 50},                      // 58
    {"Draft Horse", 40},                       // 59
    {"Wagon", 100},                            // 60
    {"Covered Wagon", 150},                    // 61
    {"Row Boat/Canoe", 60},                    // 62
    {"Canteen", 2},                            // 63
    {"Saddle Bags", 4},                        // 64
    {"Cigarette Papers", 1},                   // 65
    {"Cigarette Tobacco", 1},                  // 66
    {"Chewing Tobacco", 1},                    // 67
    {"Beef Jerky", 1},                         // 68
    {"Hammer and Nails (20)", 2},              // 69
    {"Saw", 2},                                // 70
    {"Shovel", 2},                             // 71
    {"Dyamite (20)", 100},                     // 72
    {"Blasting Wire (100 ft.)", 10},           // 73
    {"Blasting Plunger", 15},                  // 74
    {"Rope (climbing) 50 ft.", 3},             // 75
    {"Rope (roping) 20 ft.", 3},               // 76
    {"Gloves", 1},                             // 77
    {"Nitro Glycerine (1 oz)", 100},           // 78
    {"Poncho", 1},                             // 79
    {"Dog (hunting)", 10},                     // 80
    {"Dog (guard)", 15},                       // 81
    {"Dog (cow)", 5},                          // 82
    {"Lodging and Stabling", 2},               // 83
    {"Suit", 45},                              // 84
    {"Derby", 12},                             // 85
    {"Cards", 1},                              // 86
    {"Bandanna", 1},                           // 87
};

TEST(Tables, SkillNamesArePaddedTo24) {
  // Number 0 stands for no skill, so its entry is empty and not padded.
  EXPECT_EQ(SkillTable[0], "");
  // 28 names and the empty entry make 29. This stops the test on a mismatch, because the loop
  // below indexes both tables up to 28.
  ASSERT_EQ(SkillTable.size(), std::size(kSkillNames) + 1);
  for (int i = 1; i <= 28; ++i) {
    // The width needs its own check, since trimming hides it: "Archery" has 7 letters and must
    // carry 17 blanks.
    EXPECT_EQ(SkillTable[i].size(), 24u) << "skill " << i;
    EXPECT_EQ(Trimmed(SkillTable[i]), kSkillNames[i - 1]) << "skill " << i;
  }
  // The name has exactly 24 characters, so it meets the column that follows without a gap.
  EXPECT_EQ(SkillTable[18], "Lockpicking/Safecracking");  // fills the entry, no blank
}

TEST(Tables, TribesAreUnpadded) {
  // Eleven tribes and entry 0, which is not looked at here.
  ASSERT_EQ(TribeTable.size(), 12u);
  EXPECT_EQ(TribeTable[1], "Apache");
  EXPECT_EQ(TribeTable[6], "Crow");
  EXPECT_EQ(TribeTable[9], "Navaho");
  EXPECT_EQ(TribeTable[11], "Sioux");
  // A name that equals its own trimmed form has no blanks at its end.
  for (int i = 1; i <= kTribeCount; ++i) EXPECT_EQ(Trimmed(TribeTable[i]), TribeTable[i]) << i;
}

// The two widths let a reader tell weapons from other equipment by number alone: items up to
// kLastWeapon are 31 wide and the rest 23.
TEST(Tables, WeaponsArePaddedTo31AndEquipmentTo23WithTheirPrices) {
  // An inventory slot holding 0 is empty, so item 0 has neither name nor price.
  EXPECT_EQ(ItemCatalogue[0], "");
  EXPECT_EQ(ItemPrices[0], 0);
  // 87 items and the empty entry make 88. The loop below reads kItems[i - 1] for i up to
  // kItemCount, so that constant must not go beyond 87.
  ASSERT_EQ(ItemCatalogue.size(), std::size(kItems) + 1);
  for (int i = 1; i <= kItemCount; ++i) {
    // Item 33, "Bayonet", is 7 letters and 24 blanks; item 34, "Saddle and Blanket", is 18 letters
    // and only 5 blanks.
    EXPECT_EQ(ItemCatalogue[i].size(), i <= kLastWeapon ? 31u : 23u) << "item " << i;
    EXPECT_EQ(Trimmed(ItemCatalogue[i]), kItems[i - 1].name) << "item " << i;
    EXPECT_EQ(ItemPrices[i], kItems[i - 1].price) << "item " << i << ", " << kItems[i - 1].name;
  }
  // The loop takes the border from kLastWeapon itself, so the number is pinned here as well.
  EXPECT_EQ(kLastWeapon, 33);  // Bayonet; Saddle and Blanket is the first equipment
  // The longest names show that nothing is cut off: this one has 31 characters, and item 41 has
  // exactly 23.
  EXPECT_EQ(ItemCatalogue[5], "Winchester 12 Gauge Shotgun 36\"");  // fills the entry
  EXPECT_EQ(ItemCatalogue[41], "Double Holster and Belt");
}

}  // namespace
}  // namespace dwx
