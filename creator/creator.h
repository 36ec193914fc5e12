#pragma once
// The character creator: the caller's own character, loaded or defaulted, changed under the
// game's rules, and saved or abandoned.

#include <cstdint>

#include "common/caller_record.h"
#include "common/chain.h"
#include "common/character.h"
#include "common/config.h"
#include "common/console.h"
#include "common/derived.h"

namespace dwx {

struct Context;

// One run of the creator. Like every program's run state: the console it owns (con.ctx() is the
// run's context), DWX.CFG as cfg, the caller's drop file as chain, the caller's record as rec,
// then its own variables.
struct ChargenState {
  explicit ChargenState(Context& ctx) : con(ctx) {}

  Console con;
  ConfigRecord cfg;
  ChainInfo chain;      // ChainUserNumber, ChainUserName
  CharacterRecord rec;  // the working copy; only SaveCharacter writes it
  CallerLookup Lookup;  // RecordFound, RecordIndex as the start-up lookup set them
  RollModifiers RollModifier{};
  bool ShowSkillsPage = false;
  bool MenuDone = false;
};

int RunChargen(Context& ctx);

// Start-up: config, CHAIN.TXT, the caller's record or the default character.
void StartChargen(ChargenState& st);
// The menu under the sheet, until S or Q.
void ChargenMenu(ChargenState& st);

// The commands. Each changes the working record in place.
void GenerateStats(Console& con, CharacterRecord& rec);
void BuySellSkills(Console& con, CharacterRecord& rec);
void ChooseRace(Console& con, CharacterRecord& rec);
void EnterCharacterName(Console& con, CharacterRecord& rec);
void EnterAge(Console& con, CharacterRecord& rec);
void EnterWeight(Console& con, CharacterRecord& rec);
void EnterHeight(Console& con, CharacterRecord& rec);
void SaveCharacter(ChargenState& st);

}  // namespace dwx
