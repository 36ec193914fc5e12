#pragma once
// The state of one run of the front end, and the operations of its menu.

#include <cstdint>
#include <string>

#include "common/character.h"
#include "common/config.h"
#include "common/derived.h"

namespace dwx {

class Console;

struct DoorState {
  ConfigRecord Config;
  int16_t ChainUserNumber = 0;
  std::string ChainUserName;
  CharacterRecord Character;
  bool RecordFound = false;
  RollModifiers RollModifier{};
  bool QuitRequested = false;
  std::string Choice;  // the last menu key, upper-cased
};

// Looks the caller's record up again and falls back to the default character.
void LoadCallerCharacter(Console& con, DoorState& st);

// Menu keys 1 and 2: start a program from the current directory, then reload the record.
void LaunchProgram(Console& con, DoorState& st, const char* presence_name, const char* run_name);

// Menu key 3: the three sheet pages, each with its pause.
void ViewCharacter(Console& con, DoorState& st);

// Menu key 4: the help-file menu, until the caller picks 13.
void HelpViewer(Console& con, const DoorState& st);

// After the main loop: the goodbye lines.
void LeaveDoor(Console& con, const DoorState& st);

}  // namespace dwx
