/*
 * Checks the purchase and sale rules on records in memory, with no file or terminal involved.
 * Tests build a record with Character, whose list fills the inventory from slot 1, apply
 * PurchaseItem or SellFromSlot, and look at the outcome together with Cash and the slots. Refusals
 * are run from tables of cases, and must leave both fields as they were.
 */
#include "outside/barter/trade_rules.h"

#include <gtest/gtest.h>

#include "outside/barter/tests/barter_fixture.h"

namespace dwx::barter_test {
namespace {

// A record with no empty slot, since item 50 is put in slots 1 to 40.
CharacterRecord Full(int16_t cash) {
  CharacterRecord rec = Character(kCaller, cash);
  for (int slot = 1; slot <= kInventorySlots; ++slot) rec.Inventory[slot] = 50;
  return rec;
}

TEST(PurchaseItem, TakesThePriceAndFillsTheFirstEmptySlot) {
  CharacterRecord rec = Character(kCaller, 100, {28, 0, 34});  // slot 2 is a hole
  EXPECT_EQ(PurchaseItem(rec, 1), TradeOutcome::Done);         // Henry .44 Rifle, $40
  EXPECT_EQ(rec.Cash, 60);
  EXPECT_EQ(rec.Inventory[2], 1);
  // Slots 1 to 3 are taken by now, so the item lands in slot 4, and 60 - 1 leaves 59.
  EXPECT_EQ(PurchaseItem(rec, 87), TradeOutcome::Done);  // Bandanna, $1: after slot 3
  EXPECT_EQ(rec.Inventory[4], 87);
  EXPECT_EQ(rec.Cash, 59);
}

TEST(PurchaseItem, RefusesWhatTheCashDoesNotCoverOrNoSlotHolds) {
  struct Case {
    const char* what;
    CharacterRecord rec;
    int item;
    TradeOutcome outcome;
  };
  // Item 1 costs 40, so 40 is just enough and 39 is refused. The full record has plenty of cash,
  // so only the lack of a slot can stop it.
  const Case cases[] = {
      {"cash exactly the price", Character(kCaller, 40), 1, TradeOutcome::Done},
      {"one dollar short", Character(kCaller, 39), 1, TradeOutcome::NoCash},
      {"negative cash", Character(kCaller, -5), 48, TradeOutcome::NoCash},
      {"all 40 slots in use", Full(1000), 48, TradeOutcome::NoRoom},
  };
  for (const auto& c : cases) {
    // Works on a copy, so that c.rec still holds the values to compare with after a refusal.
    CharacterRecord rec = c.rec;
    EXPECT_EQ(PurchaseItem(rec, c.item), c.outcome) << c.what;
    if (c.outcome != TradeOutcome::Done) {
      EXPECT_EQ(rec.Cash, c.rec.Cash) << c.what;
      EXPECT_EQ(rec.Inventory, c.rec.Inventory) << c.what;
    }
  }
}

// Only 0 marks a slot as empty: the -3 stays where it is and the item goes into slot 2.
TEST(PurchaseItem, ANegativeSlotIsNotTakenAsEmpty) {
  CharacterRecord rec = Character(kCaller, 100, {-3});
  EXPECT_EQ(PurchaseItem(rec, 48), TradeOutcome::Done);
  EXPECT_EQ(rec.Inventory[1], -3);
  EXPECT_EQ(rec.Inventory[2], 48);
}

TEST(SellFromSlot, PaysHalfThePriceRoundedDownAndEmptiesTheSlot) {
  // Slot 2 holds item 2. Half of 35 is 17, so 10 becomes 27; half of 1 is 0, so the second sale
  // leaves 27.
  CharacterRecord rec = Character(kCaller, 10, {0, 2, 48});
  EXPECT_EQ(SellFromSlot(rec, 2, 2), TradeOutcome::Done);  // $35 pays 17
  EXPECT_EQ(rec.Cash, 27);
  EXPECT_EQ(rec.Inventory[2], 0);
  EXPECT_EQ(SellFromSlot(rec, 3, 48), TradeOutcome::Done);  // $1 pays nothing, still sold
  EXPECT_EQ(rec.Cash, 27);
  EXPECT_EQ(rec.Inventory[3], 0);
}

TEST(SellFromSlot, CashStopsAt32767) {
  // 32760 + 50 would be 32810, more than an int16_t holds.
  CharacterRecord rec = Character(kCaller, 32760, {60});  // Wagon, $100 pays 50
  EXPECT_EQ(SellFromSlot(rec, 1, 60), TradeOutcome::Done);
  EXPECT_EQ(rec.Cash, 32767);
}

TEST(SellFromSlot, RefusalsLeaveTheRecordAlone) {
  struct Case {
    const char* what;
    int16_t in_slot;
    int16_t picked;
    TradeOutcome outcome;
  };
  // The pick is tested before the slot: picked 0 gives EmptySlot even though the slot now holds 9,
  // while picked 5 against 0 or 9 gives Changed. The 88 matches its slot and fails only the
  // catalogue check.
  const Case cases[] = {
      {"empty slot", 0, 0, TradeOutcome::EmptySlot},
      {"negative slot", -1, -1, TradeOutcome::EmptySlot},
      {"emptied by someone else", 0, 5, TradeOutcome::Changed},
      {"filled by someone else", 9, 0, TradeOutcome::EmptySlot},
      {"swapped by someone else", 9, 5, TradeOutcome::Changed},
      {"outside the catalogue", 88, 88, TradeOutcome::NotForSale},
  };
  for (const auto& c : cases) {
    CharacterRecord rec = Character(kCaller, 100, {c.in_slot});
    EXPECT_EQ(SellFromSlot(rec, 1, c.picked), c.outcome) << c.what;
    EXPECT_EQ(rec.Cash, 100) << c.what;
    EXPECT_EQ(rec.Inventory[1], c.in_slot) << c.what;
  }
}

}  // namespace
}  // namespace dwx::barter_test
