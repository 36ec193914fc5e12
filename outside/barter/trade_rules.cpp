/*
 * Decides purchases and sales on a record in memory; refusals return before the first write, so a
 * refused trade leaves the record unchanged.
 */
#include "outside/barter/trade_rules.h"

#include <algorithm>

#include "common/tables.h"

namespace dwx {

bool IsCatalogueItem(int item) { return item >= 1 && item <= kItemCount; }

// Slots count from 1, which leaves 0 free to mean none. A negative number counts as taken.
int FirstEmptySlot(const CharacterRecord& rec) {
  for (int slot = 1; slot <= kInventorySlots; ++slot) {
    if (rec.Inventory[slot] == 0) return slot;
  }
  return 0;
}

int16_t SalePrice(int item) {
  if (!IsCatalogueItem(item)) return 0;
  // A negative price counts as 0, so a sale cannot lower the cash.
  return static_cast<int16_t>(std::max<int>(ItemPrices[item], 0) / 2);
}

TradeOutcome PurchaseItem(CharacterRecord& rec, int item) {
  const int16_t price = ItemPrices[item];
  if (rec.Cash < price) return TradeOutcome::NoCash;
  const int slot = FirstEmptySlot(rec);
  if (slot == 0) return TradeOutcome::NoRoom;
  rec.Inventory[slot] = static_cast<int16_t>(item);
  rec.Cash = static_cast<int16_t>(rec.Cash - price);
  return TradeOutcome::Done;
}

TradeOutcome SellFromSlot(CharacterRecord& rec, int slot, int16_t expected_item) {
  const int16_t item = rec.Inventory[slot];
  // Tested before the slot's content, so picking an empty slot gives EmptySlot even if it has been
  // filled since.
  if (expected_item <= 0) return TradeOutcome::EmptySlot;
  if (item != expected_item) return TradeOutcome::Changed;
  if (!IsCatalogueItem(item)) return TradeOutcome::NotForSale;
  // Added as int, because the sum can pass the int16_t range before it is capped.
  const int cash = std::min<int>(rec.Cash + SalePrice(item), 32767);
  rec.Cash = static_cast<int16_t>(cash);
  rec.Inventory[slot] = 0;
  return TradeOutcome::Done;
}

}  // namespace dwx
