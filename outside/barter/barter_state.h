#pragma once
// The state of one trading-post run and its screens.

#include <filesystem>

#include "common/chain.h"
#include "common/character.h"
#include "common/config.h"

namespace dwx {

class Console;

struct BarterState {
  Console& con;
  ConfigRecord cfg;
  ChainInfo chain;
  std::filesystem::path file;  // the node's character file
  CharacterRecord rec;         // the caller's record as last read or written
  bool done = false;
};

// The screens, one per menu key.
void BarterMenu(BarterState& st);     // one pass: draw, read a key, act
void BuyWeapon(BarterState& st);      // W
void BuyEquipment(BarterState& st);   // E
void SellItem(BarterState& st);       // S
void LookAtGoods(BarterState& st);    // G

}  // namespace dwx
