#pragma once
// The state of one editor run and the checks its commands share.

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/character.h"
#include "common/config.h"
#include "common/console.h"
#include "common/derived.h"
#include "platform/context.h"

namespace dwx {

// Like every program's run state: the console it owns (con.ctx() is the run's context), DWX.CFG
// as cfg, the working record as rec, then the program's own variables.
struct EditorState {
  explicit EditorState(Context& ctx) : con(ctx) {}

  Console con;
  ConfigRecord cfg;
  CharacterRecord rec;  // the working record: shown and edited; written only by S and D
  RollModifiers RollModifier{};
  int32_t EditIndex = 0;       // position of the working record in the bound file
  std::string LastCommandKey;  // the last menu key, upper-cased; "+" makes the search run forward
  bool SkillsPageShown = false;
  bool QuitEditor = false;

  // File binding: the character file found by the last successful LocateRecord.
  bool FileBound = false;
  std::filesystem::path BoundFile;
  std::string BoundNode;      // the node that names BoundFile
  bool RecordLoaded = false;  // rec was read from the occupied record at EditIndex of BoundFile
  RecordBytes ShownRecord{};  // that record's bytes as read (or as S last wrote them)
};

// True when the working record is a record of the bound file. Otherwise tells the sysop that
// the command needs one, waits for a key and returns false.
bool NeedRecord(EditorState& ed);

}  // namespace dwx
