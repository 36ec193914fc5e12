#pragma once
// The state of one trading-post run and its screens.

#include <filesystem>

#include "common/chain.h"
#include "common/character.h"
#include "common/config.h"
#include "common/console.h"
#include "store/store.h"

namespace dwx {

// Like every program's run state: the console it owns (con.ctx() is the run's context), DWX.CFG
// as cfg, the caller's drop file as chain, the caller's record as rec, then its own variables.
struct BarterState {
  explicit BarterState(Context& ctx) : con(ctx) {}

  Console con;
  ConfigRecord cfg;
  ChainInfo chain;
  CharacterRecord rec;                  // the caller's record as last read or written
  CallerLookup Lookup;                  // RecordFound, RecordIndex as the start-up lookup set them
  std::filesystem::path CharacterFile;  // the node's character file
  bool Done = false;
};

// The screens, one per menu key.
void BarterMenu(BarterState& st);    // one pass: draw, read a key, act
void BuyWeapon(BarterState& st);     // W
void BuyEquipment(BarterState& st);  // E
void SellItem(BarterState& st);      // S
void LookAtGoods(BarterState& st);   // G

}  // namespace dwx
