#include "common/tables.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace dwx {
namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

TEST(Tables, SkillNamesArePaddedTo24) {
  EXPECT_EQ(SkillTable[0], "");
  size_t name_letters = 0;
  for (int i = 1; i <= 28; ++i) {
    EXPECT_EQ(SkillTable[i].size(), 24u) << i;
    EXPECT_NE(SkillTable[i].front(), ' ') << i;
    name_letters += Trimmed(SkillTable[i]).size();
  }
  EXPECT_EQ(name_letters, 297u);  // the letters of all 28 names together
  EXPECT_EQ(SkillTable[1], "Agriculture             ");
  EXPECT_EQ(SkillTable[12], "Hand-to-Hand Combat     ");
  EXPECT_EQ(SkillTable[18], "Lockpicking/Safecracking");  // fills the entry, no blank
  EXPECT_EQ(Trimmed(SkillTable[28]), "Tracking");
}

TEST(Tables, TribesAreUnpadded) {
  ASSERT_EQ(TribeTable.size(), 12u);
  EXPECT_EQ(TribeTable[1], "Apache");
  EXPECT_EQ(TribeTable[6], "Crow");
  EXPECT_EQ(TribeTable[9], "Navaho");
  EXPECT_EQ(TribeTable[11], "Sioux");
  for (int i = 1; i <= kTribeCount; ++i) EXPECT_EQ(Trimmed(TribeTable[i]), TribeTable[i]) << i;
}

TEST(Tables, WeaponsArePaddedTo31AndEquipmentTo23) {
  EXPECT_EQ(ItemCatalogue[0], "");
  for (int i = 1; i <= kItemCount; ++i) {
    EXPECT_EQ(ItemCatalogue[i].size(), i <= kLastWeapon ? 31u : 23u) << i;
  }
  EXPECT_EQ(Trimmed(ItemCatalogue[33]), "Bayonet");
  EXPECT_EQ(Trimmed(ItemCatalogue[34]), "Saddle and Blanket");
  EXPECT_EQ(ItemCatalogue[5], "Winchester 12 Gauge Shotgun 36\"");
  EXPECT_EQ(ItemCatalogue[6], "Winchester 12 Gauge Shotgun 18\"");
  EXPECT_EQ(Trimmed(ItemCatalogue[18]), "Colt \"Lightning\" DA .38");
  EXPECT_EQ(ItemCatalogue[19], "P.W. Porter Turret Revolver .41");
  EXPECT_EQ(ItemCatalogue[41], "Double Holster and Belt");
  EXPECT_EQ(Trimmed(ItemCatalogue[72]), "Dyamite (20)");
  EXPECT_EQ(Trimmed(ItemCatalogue[87]), "Bandanna");
  size_t name_letters = 0;
  for (int i = 1; i <= kItemCount; ++i) name_letters += Trimmed(ItemCatalogue[i]).size();
  EXPECT_EQ(name_letters, 1280u);  // the letters of all 87 names together
}

TEST(Tables, Prices) {
  EXPECT_EQ(ItemPrices[0], 0);
  EXPECT_EQ(ItemPrices[1], 40);
  EXPECT_EQ(ItemPrices[18], 55);
  EXPECT_EQ(ItemPrices[33], 7);
  EXPECT_EQ(ItemPrices[34], 40);
  EXPECT_EQ(ItemPrices[61], 150);
  EXPECT_EQ(ItemPrices[78], 100);
  EXPECT_EQ(ItemPrices[87], 1);
  EXPECT_EQ(std::accumulate(ItemPrices.begin(), ItemPrices.end(), 0), 1690);
}

}  // namespace
}  // namespace dwx
