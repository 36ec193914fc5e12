// Command S: the record into the character file, then the access letter to the BBS.
#include "common/console.h"
#include "common/handoff.h"
#include "common/wwiv.h"
#include "creator/creator.h"

namespace dwx {

void SaveCharacter(Console& con, ChargenState& st) {
  con.WriteLine();
  con.WriteLine("^C2Saving Record....."_w);
  con.Flush();
  // The free-slot search and the write happen under the file's lock, so two nodes saving new
  // characters at once never take the same slot.
  st.Lookup.RecordIndex =
      SaveCallerRecord(CharacterFilePath(con.ctx(), st.Config), st.Lookup, st.Record);
  st.Lookup.RecordFound = true;
  st.MenuDone = true;
  if (st.Config.UseAr == 0) {
    AccessHandOff(con, st.Config, HandOffMode::Grant, st.Chain.ChainUserNumber);
  }
}

}  // namespace dwx
