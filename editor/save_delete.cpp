#include "editor/save_delete.h"

#include <string>

#include "common/entry.h"
#include "common/handoff.h"
#include "common/pstring.h"
#include "common/wwiv.h"
#include "editor/navigation.h"
#include "store/store.h"

namespace dwx {

namespace {

int16_t ShownUser(const EditorState& ed) { return GetInt16(ed.ShownRecord, 0); }

std::string NowHeld(const HeldRecordWrite& found) {
  if (!found.in_file) return "it is no longer in the file";
  const int16_t user = GetInt16(found.before, 0);
  return user == 0 ? "it is now free" : "it now holds user " + std::to_string(user);
}

// The slot no longer holds the user shown (another program freed it, and perhaps gave it to a
// new caller): nothing was written, and the record as it stands now is shown.
void ChangedSinceShown(EditorState& ed, const char* command, const HeldRecordWrite& found) {
  LogEvent(ed.con.ctx(), std::string(command) + " " +
                             RecordName(ed.BoundFile, ed.EditIndex, ShownUser(ed)) +
                             ": the record changed since it was shown, " + NowHeld(found));
  ed.con.WriteLine();
  ed.con.WriteLine("^C6This record changed since it was shown; nothing was written.^C1"_w);
  Pause(ed.con);
  LocateRecord(ed);
}

// The same user, but not as the editor read it: the edit went over that user's newer save.
std::string OverNewerSave(const EditorState& ed, const HeldRecordWrite& written) {
  return written.before == ed.ShownRecord ? "" : "; a newer save of that user was overwritten";
}

}  // namespace

void SaveRecord(EditorState& ed) {
  if (!NeedRecord(ed)) return;
  const HeldRecordWrite written =
      WriteHeldRecord(ed.BoundFile, ed.EditIndex, ShownUser(ed), EncodeCharacter(ed.rec));
  if (!written.written) {
    ChangedSinceShown(ed, "not saved", written);
    return;
  }
  LogEvent(ed.con.ctx(), "saved " + RecordName(ed.BoundFile, ed.EditIndex, ed.rec.UserNumber) +
                             ", in place" + OverNewerSave(ed, written));
  ed.ShownRecord = EncodeCharacter(ed.rec);
  ed.con.WriteLine();
  ed.con.WriteLine("^C2Saving Record....."_w);
}

// The slot keeps every other byte of the working record, unsaved edits included. The hand-off
// runs only for a user the slot still holds.
void DeleteRecord(EditorState& ed) {
  if (!NeedRecord(ed)) return;
  HeldRecordWrite found;
  found.in_file = ReadRecords(ed.BoundFile, ed.EditIndex, 1, found.before.data(), found.count) == 1;
  if (!found.in_file || GetInt16(found.before, 0) != ShownUser(ed)) {
    ChangedSinceShown(ed, "not deleted", found);
    return;
  }
  if (ed.cfg.UseAr == 0) AccessHandOff(ed.con, ed.cfg, HandOffMode::Revoke, ed.rec.UserNumber);
  const std::string deleted = RecordName(ed.BoundFile, ed.EditIndex, ed.rec.UserNumber);
  ed.rec.UserNumber = 0;
  const HeldRecordWrite written =
      WriteHeldRecord(ed.BoundFile, ed.EditIndex, ShownUser(ed), EncodeCharacter(ed.rec));
  if (!written.written) {
    ChangedSinceShown(ed, "not deleted", written);
    return;
  }
  LogEvent(ed.con.ctx(), "deleted " + deleted + OverNewerSave(ed, written));
  ed.EditIndex = ed.EditIndex + 1 > written.count - 1 ? 0 : ed.EditIndex + 1;
  LocateRecord(ed);
}

}  // namespace dwx
