#include "editor/save_delete.h"

#include "common/character_file.h"
#include "common/handoff.h"
#include "common/record_log.h"
#include "common/wwiv.h"
#include "editor/navigation.h"

namespace dwx {

namespace {

// The working record's place is still in the file (it may have been replaced by a shorter one).
bool PlaceInFile(EditorState& ed, int32_t& count) {
  if (!NeedRecord(ed)) return false;
  count = RecordCount(ed.BoundFile);
  if (ed.EditIndex < count) return true;
  ed.RecordLoaded = false;
  return NeedRecord(ed);
}

}  // namespace

void SaveRecord(EditorState& ed) {
  int32_t count = 0;
  if (!PlaceInFile(ed, count)) return;
  WriteRecord(ed.BoundFile, ed.EditIndex, ed.rec);
  LogEvent(ed.con.ctx(),
           "saved " + RecordName(ed.BoundFile, ed.EditIndex, ed.rec.UserNumber) + ", in place");
  ed.con.WriteLine();
  ed.con.WriteLine("^C2Saving Record....."_w);
}

// The slot keeps every other byte of the working record, unsaved edits included.
void DeleteRecord(EditorState& ed) {
  int32_t count = 0;
  if (!PlaceInFile(ed, count)) return;
  if (ed.cfg.UseAr == 0) AccessHandOff(ed.con, ed.cfg, HandOffMode::Revoke, ed.rec.UserNumber);
  const std::string deleted = RecordName(ed.BoundFile, ed.EditIndex, ed.rec.UserNumber);
  ed.rec.UserNumber = 0;
  WriteRecord(ed.BoundFile, ed.EditIndex, ed.rec);
  LogEvent(ed.con.ctx(), "deleted " + deleted);
  ed.EditIndex = ed.EditIndex + 1 > count - 1 ? 0 : ed.EditIndex + 1;
  LocateRecord(ed);
}

}  // namespace dwx
