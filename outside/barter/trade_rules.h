#pragma once
// The trading post's rules on a record: what a purchase or a sale does to Cash and Inventory.
// Nothing else of the record is touched.

#include <cstdint>

#include "common/character.h"

namespace dwx {

enum class TradeOutcome {
  Done,
  NoCash,      // the cash does not cover the price
  NoRoom,      // all 40 slots are in use
  EmptySlot,   // nothing to sell in that slot
  NotForSale,  // the slot holds a number outside the catalogue
  Changed,     // the slot no longer holds the item the caller picked
};

// 1..87.
bool IsCatalogueItem(int item);

// The first slot (1..40) that holds 0, or 0 when there is none.
int FirstEmptySlot(const CharacterRecord& rec);

// What the trading post pays for a catalogue item: half its price, rounded down.
int16_t SalePrice(int item);

// Puts catalogue item into the first empty slot and takes its price from Cash.
TradeOutcome PurchaseItem(CharacterRecord& rec, int item);

// Empties slot (1..40), which must still hold expected_item, and adds the sale price to Cash,
// never past 32767.
TradeOutcome SellFromSlot(CharacterRecord& rec, int slot, int16_t expected_item);

}  // namespace dwx
