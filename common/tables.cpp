/*
 * Builds at compile time the name and price arrays that the game indexes by skill, tribe and item
 * number. The source lists count from 0; PadNames copies their names into fixed-width storage, and
 * the Make functions place views of that storage one position higher, so element 0 stays empty.
 * Equipment follows the weapons in one common numbering. Names and prices come from the same Item
 * lists, so an entry's position there is its game number in both tables.
 */
#include "common/tables.h"

#include <cstddef>

namespace dwx {

namespace {

// A name stored padded with blanks to a fixed width, built at compile time.
template <size_t Width>
struct Padded {
  // Exactly Width characters with no terminating zero, so the text has to be passed on with its
  // length, as view() does.
  char text[Width]{};
  // PadNames needs a default value for its array before it fills the elements in.
  consteval Padded() {
    for (auto& c : text) c = ' ';
  }
  consteval Padded(std::string_view name) {
    // A throw reached in a consteval constructor fails the build, so a long name cannot be cut
    // silently. A name of exactly the width passes: "Remington US Army .45 Bolt Act." has 31
    // characters and gets no blank.
    if (name.size() > Width) throw "name wider than its table's width";
    for (size_t i = 0; i < Width; ++i) text[i] = i < name.size() ? name[i] : ' ';
  }
  // The view points into this object, so the object must outlive it.
  constexpr std::string_view view() const { return std::string_view(text, Width); }
};

// Each width equals the longest name of its list: "Lockpicking/Safecracking" has 24 characters,
// "Blasting Wire (100 ft.)" has 23.
constexpr size_t kSkillWidth = 24;
constexpr size_t kWeaponWidth = 31;
constexpr size_t kEquipmentWidth = 23;

// The order is the numbering: Agriculture becomes skill 1 and Tracking skill 28. An insertion in
// the middle would renumber all skills after it.
constexpr std::string_view kSkills[] = {
    "Agriculture",     "Ambidexterity",
    "Archery",         "Black Smithing",
    "Climbing",        "Con",
    "Cow Hand",        "Demolitions",
    "First Aid",       "Gambling",
    "Hand Guns",       "Hand-to-Hand Combat",
    "Horsemanship",    "Horse Riding",
    "Indian Customs",  "Law",
    "Leadership",      "Lockpicking/Safecracking",
    "Perception",      "Quick Draw",
    "Reading/Writing", "Rifles and Shotguns",
    "Seduction",       "Stealth",
    "Survival",        "Swimming",
    "Teamster",        "Tracking",
};
// Together with the empty element 0 this fills the 29 elements of SkillTable; a shorter list would
// leave empty names at the end.
static_assert(std::size(kSkills) == 28);

struct Item {
  std::string_view name;
  int16_t price;
};

// Position plus one is the item number: the Henry rifle is 1, the Bayonet 33.
constexpr Item kWeapons[] = {
    {"Henry .44 Rifle", 40},
    {"Winchester .44 Carbine", 35},
    {"Winchester .44 Rifle", 45},
    {"Winchester .40 Rifle", 40},
    {"Winchester 12 Gauge Shotgun 36\"", 30},
    {"Winchester 12 Gauge Shotgun 18\"", 25},
    {"Remington US Army .45 Bolt Act.", 55},
    {"Hawken .50 Flintlock Rifle", 35},
    {"Colt .45", 30},
    {"Colt .44", 25},
    {"Smith and Wesson Schofield .45", 24},
    {"Short Barrel Peacemaker .45", 25},
    {"Starr Army Model DA .44", 50},
    {"Smith and Wesson Frontier .44", 20},
    {"Smith and Wesson Frontier .40", 18},
    {"Remington Frontier .44", 22},
    {"Spies .38", 15},
    {"Colt \"Lightning\" DA .38", 55},
    {"P.W. Porter Turret Revolver .41", 45},
    {"Smith and Wesson Pocket .32", 12},
    {"Colt Newline .41", 10},
    {"Remington Elliot .22", 10},
    {"Reids Knuckleduster .32", 18},
    {"Philadelphia Derringer .41", 14},
    {"Colt First Model .41", 16},
    {"Remington Over-And-Under .41", 17},
    {"Barns .50 Boot Gun", 20},
    {"Bowie Knife", 5},
    {"Sword", 7},
    {"Tomahawk/Hatchet", 7},
    {"Bow", 12},
    {"Axe", 10},
    {"Bayonet", 7},
};
// The equipment numbers start right after kLastWeapon, so a weapon added without raising it would
// collide with them.
static_assert(std::size(kWeapons) == kLastWeapon);

// Numbered on from the weapons: Saddle and Blanket is 34, Bandanna 87.
constexpr Item kEquipment[] = {
    {"Saddle and Blanket", 40},
    {"Bridle and Bit", 15},
    {"Cowboy Hat", 10},
    {"Sombrero", 8},
    {"Boots", 12},
    {"Chaps", 5},
    {"Spurs", 4},
    {"Double Holster and Belt", 12},
    {"Bullets (20)", 3},
    {"Powder,Balls,Caps (20)", 2},
    {"Arrows (20)", 5},
    {"Holster and Belt", 8},
    {"Rifle Scabbard", 8},
    {"Blanket", 2},
    {"Matches", 1},
    {"Suspender Holsters", 7},
    {"Tobacco Pouch", 1},
    {"Cigars (10)", 1},
    {"Whiskey", 1},
    {"Flint and Steel", 1},
    {"Pants", 1},
    {"Shirt", 1},
    {"Coat", 2},
    {"Vest", 1},
    {"Riding Horse", 50},
    {"Draft Horse", 40},
    {"Wagon", 100},
    {"Covered Wagon", 150},
    {"Row Boat/Canoe", 60},
    {"Canteen", 2},
    {"Saddle Bags", 4},
    {"Cigarette Papers", 1},
    {"Cigarette Tobacco", 1},
    {"Chewing Tobacco", 1},
    {"Beef Jerky", 1},
    {"Hammer and Nails (20)", 2},
    {"Saw", 2},
    {"Shovel", 2},
    {"Dyamite (20)", 100},
    {"Blasting Wire (100 ft.)", 10},
    {"Blasting Plunger", 15},
    {"Rope (climbing) 50 ft.", 3},
    {"Rope (roping) 20 ft.", 3},
    {"Gloves", 1},
    {"Nitro Glycerine (1 oz)", 100},
    {"Poncho", 1},
    {"Dog (hunting)", 10},
    {"Dog (guard)", 15},
    {"Dog (cow)", 5},
    {"Lodging and Stabling", 2},
    {"Suit", 45},
    {"Derby", 12},
    {"Cards", 1},
    {"Bandanna", 1},
};
static_assert(std::size(kEquipment) == kItemCount - kLastWeapon);

// N is deduced from the list, so only the width has to be named; the second overload does the same
// for lists without prices.
template <size_t Width, size_t N>
consteval std::array<Padded<Width>, N> PadNames(const Item (&items)[N]) {
  std::array<Padded<Width>, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = Padded<Width>(items[i].name);
  return out;
}

template <size_t Width, size_t N>
consteval std::array<Padded<Width>, N> PadNames(const std::string_view (&names)[N]) {
  std::array<Padded<Width>, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = Padded<Width>(names[i]);
  return out;
}

// These arrays own the characters that the public tables view. They have static storage; as locals
// of the Make functions they would leave the views dangling.
constexpr auto kSkillNames = PadNames<kSkillWidth>(kSkills);
constexpr auto kWeaponNames = PadNames<kWeaponWidth>(kWeapons);
constexpr auto kEquipmentNames = PadNames<kEquipmentWidth>(kEquipment);

constexpr std::array<std::string_view, 29> MakeSkillTable() {
  std::array<std::string_view, 29> t{};
  for (size_t i = 0; i < kSkillNames.size(); ++i) t[i + 1] = kSkillNames[i].view();
  return t;
}

// Weapons go to 1..33. Equipment entry i goes to 1 + 33 + i, so entry 0 lands on 34 and entry 53
// on 87, the last element.
constexpr std::array<std::string_view, kItemCount + 1> MakeItemCatalogue() {
  std::array<std::string_view, kItemCount + 1> t{};
  for (size_t i = 0; i < kWeaponNames.size(); ++i) t[1 + i] = kWeaponNames[i].view();
  for (size_t i = 0; i < kEquipmentNames.size(); ++i) {
    t[1 + kLastWeapon + i] = kEquipmentNames[i].view();
  }
  return t;
}

// Uses the same index arithmetic as MakeItemCatalogue; the two must change together or names and
// prices drift apart.
constexpr std::array<int16_t, kItemCount + 1> MakeItemPrices() {
  std::array<int16_t, kItemCount + 1> t{};
  for (size_t i = 0; i < std::size(kWeapons); ++i) t[1 + i] = kWeapons[i].price;
  for (size_t i = 0; i < std::size(kEquipment); ++i) t[1 + kLastWeapon + i] = kEquipment[i].price;
  return t;
}

}  // namespace

// With constinit the table is ready before any dynamic initialization runs, so initializers in
// other source files may read it.
constinit const std::array<std::string_view, 29> SkillTable = MakeSkillTable();

// The views point straight at string literals, so no padded storage is needed. The leading empty
// name puts Apache at 1.
constinit const std::array<std::string_view, kTribeCount + 1> TribeTable = {
    "",     "Apache", "Arapaho", "Cherokee", "Cheyenne", "Comanche",
    "Crow", "Kiowa",  "Mandan",  "Navaho",   "Pawnee",   "Sioux",
};

constinit const std::array<std::string_view, kItemCount + 1> ItemCatalogue = MakeItemCatalogue();

constinit const std::array<int16_t, kItemCount + 1> ItemPrices = MakeItemPrices();

}  // namespace dwx
