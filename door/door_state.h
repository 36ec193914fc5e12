#pragma once
// The state of one run of the front end, and the operations of its menu.

#include <cstdint>
#include <string>

#include "common/chain.h"
#include "common/character.h"
#include "common/config.h"
#include "common/console.h"
#include "common/derived.h"
#include "store/store.h"

namespace dwx {

// Like every program's run state: the console it owns (con.ctx() is the run's context), DWX.CFG
// as cfg, the caller's drop file as chain, the caller's record as rec, then its own variables.
struct DoorState {
  explicit DoorState(Context& ctx) : con(ctx) {}

  Console con;
  ConfigRecord cfg;
  ChainInfo chain;      // ChainUserNumber, ChainUserName
  CharacterRecord rec;  // the caller's record, or the default character
  CallerLookup Lookup;  // RecordFound, RecordIndex as the last lookup set them
  RollModifiers RollModifier{};
  bool QuitRequested = false;
  std::string Choice;  // the last menu key, upper-cased
};

// Looks the caller's record up again and falls back to the default character.
void LoadCallerCharacter(DoorState& st);

// Menu keys 1 and 2: start a program from the current directory, then reload the record.
void LaunchProgram(DoorState& st, const char* presence_name, const char* run_name);

// Menu key 3: the three sheet pages, each with its pause.
void ViewCharacter(DoorState& st);

// Menu key 4: the help-file menu, until the caller picks 13.
void HelpViewer(DoorState& st);

// After the main loop: the goodbye lines.
void LeaveDoor(DoorState& st);

}  // namespace dwx
