// Command S: the record into the character file, then the access letter to the BBS.
#include "common/console.h"
#include "common/handoff.h"
#include "common/wwiv.h"
#include "creator/creator.h"
#include "store/store.h"

namespace dwx {

void SaveCharacter(ChargenState& st) {
  Console& con = st.con;
  con.WriteLine();
  con.WriteLine("^C2Saving Record....."_w);
  con.Flush();
  // The free-slot search and the write happen under the file's lock, so two nodes saving new
  // characters at once never take the same slot.
  const auto file = CharacterFilePath(con.ctx(), st.cfg);
  const int32_t written = SaveCallerRecord(file, st.Lookup, EncodeCharacter(st.rec));
  const bool in_place = st.Lookup.RecordFound && written == st.Lookup.RecordIndex;
  LogEvent(con.ctx(), "saved " + RecordName(file, written, st.rec.UserNumber) +
                          (in_place ? ", in place" : ", new"));
  st.Lookup.RecordIndex = written;
  st.Lookup.RecordFound = true;
  st.MenuDone = true;
  if (st.cfg.UseAr == 0) {
    AccessHandOff(con, st.cfg, HandOffMode::Grant, st.chain.ChainUserNumber);
  }
}

}  // namespace dwx
