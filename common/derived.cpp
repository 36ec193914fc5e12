#include "common/derived.h"

namespace dwx {

namespace {

enum Stat { kStr, kAgi, kInt, kCon, kCha, kNone };

// Base(i): one statistic, or the sum of two divided by 2.
struct Base {
  Stat a;
  Stat b;
};

constexpr Base kBases[kSkillCount + 1] = {
    {kNone, kNone}, {kInt, kCon},  // 1 Agriculture
    {kAgi, kNone},                 // 2 Ambidexterity
    {kAgi, kStr},                  // 3 Archery
    {kStr, kAgi},                  // 4 Black Smithing
    {kAgi, kNone},                 // 5 Climbing
    {kCha, kCon},                  // 6 Con
    {kInt, kAgi},                  // 7 Cow Hand
    {kInt, kNone},                 // 8 Demolitions
    {kInt, kNone},                 // 9 First Aid
    {kInt, kNone},                 // 10 Gambling
    {kAgi, kNone},                 // 11 Hand Guns
    {kStr, kNone},                 // 12 Hand-to-Hand Combat
    {kInt, kAgi},                  // 13 Horsemanship
    {kAgi, kNone},                 // 14 Horse Riding
    {kInt, kNone},                 // 15 Indian Customs
    {kInt, kNone},                 // 16 Law
    {kInt, kCha},                  // 17 Leadership
    {kInt, kAgi},                  // 18 Lockpicking/Safecracking
    {kInt, kCon},                  // 19 Perception
    {kInt, kCon},                  // 20 Quick Draw
    {kAgi, kNone},                 // 21 Reading/Writing
    {kInt, kNone},                 // 22 Rifles and Shotguns
    {kAgi, kNone},                 // 23 Seduction
    {kInt, kCha},                  // 24 Stealth
    {kAgi, kCon},                  // 25 Survival
    {kInt, kCon},                  // 26 Swimming
    {kAgi, kNone},                 // 27 Teamster
    {kInt, kNone},                 // 28 Tracking
};

// 16-bit signed arithmetic, wrapping as the original's integers did.
int16_t Wrap(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

}  // namespace

void ComputeDerived(CharacterRecord& rec, RollModifiers& roll_modifier) {
  const int16_t stats[] = {rec.Strength, rec.Agility, rec.Intelligence, rec.Concentration,
                           rec.Charisma};
  rec.DamagePoints = Wrap(rec.Strength + rec.Agility + rec.Concentration);
  roll_modifier[0] = 0;
  for (int i = 1; i <= kSkillCount; ++i) {
    const Base& base = kBases[i];
    int16_t value = stats[base.a];
    if (base.b != kNone) value = Wrap(Wrap(stats[base.a] + stats[base.b]) / 2);
    roll_modifier[i] = Wrap(Wrap(value + rec.SkillBonus[i]) + rec.PenaltyBonus[i]);
  }
}

}  // namespace dwx
