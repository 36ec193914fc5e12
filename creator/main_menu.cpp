// Start-up of the creator and its menu under the character sheet.
#include "common/caller_start.h"
#include "common/console.h"
#include "common/entry.h"
#include "common/idle_limit.h"
#include "common/sheet.h"
#include "common/wwiv.h"
#include "creator/creator.h"
#include "platform/exit.h"

namespace dwx {

void StartChargen(ChargenState& st) {
  st.Lookup = StartCaller(st.con, st.cfg, st.chain, st.rec);
  // The default is built from the caller's number and name, so it has to come after StartCaller,
  // which receives the chain to fill.
  if (!st.Lookup.RecordFound) {
    MakeDefaultCharacter(st.rec, st.chain.ChainUserNumber, st.chain.ChainUserName);
  }
}

namespace {

void DrawSheetAndMenu(ChargenState& st) {
  Console& con = st.con;
  // Worked out anew for every drawing, because the commands change the record without updating
  // RollModifier.
  ComputeDerived(st.rec, st.RollModifier);
  if (st.ShowSkillsPage) {
    SkillsPage(con, st.cfg, st.rec, st.RollModifier);
    con.Write("^C3Skill Points:^C2 "_w);
    con.Write(st.rec.SkillPoints);
    con.WriteLine();
    con.WriteLine();
  } else {
    StatsPage(con, st.cfg, st.rec);
    con.WriteLine();
    con.WriteLine();
  }
  con.WriteLine(
      "^C2<^C3C^C2>^C1reate stats  Re^C2<^C3n^C2>^C1ame Character ^C2<^C3B^C2>^C1uy/sell Skills "
      "^C2<^C3A^C2>^C1ge"_w);
  con.WriteLine(
      "^C2<^C3W^C2>^C1eight        ^C2<^C3H^C2>^C1eight           ^C2<^C3R^C2>^C1ace            "
      "^C2<^C3M^C2>^C1ore"_w);
  con.WriteLine("^C2<^C3S^C2>^C1ave and quit ^C2<^C3Q^C2>^C1uit and abort"_w);
}

}  // namespace

void ChargenMenu(ChargenState& st) {
  Console& con = st.con;
  while (!st.MenuDone) {
    DrawSheetAndMenu(st);
    con.Write("^C5Choice> "_w);
    const uint8_t key = KeyEntry(con);
    con.Write("^C7"_w);
    // Echoes the key as a one-character string, since key itself is an integer type.
    con.Write(std::string(1, static_cast<char>(key)));
    switch (key) {
      case 'M':
        // Only flips the page; the next pass of the loop draws it.
        st.ShowSkillsPage = !st.ShowSkillsPage;
        break;
      case 'A':
        EnterAge(con, st.rec);
        break;
      case 'W':
        EnterWeight(con, st.rec);
        break;
      case 'H':
        EnterHeight(con, st.rec);
        break;
      case 'N':
        EnterCharacterName(con, st.rec);
        break;
      case 'C':
        GenerateStats(con, st.rec);
        break;
      case 'B':
        BuySellSkills(con, st.rec);
        break;
      case 'R':
        ChooseRace(con, st.rec);
        break;
      case 'S':
        // MenuDone is not set here, so the menu ends after S only when SaveCharacter sets it in
        // the state it is given.
        SaveCharacter(st);
        break;
      case 'Q':
        // Leaves without calling SaveCharacter, so the changes in the working record are dropped.
        st.MenuDone = true;
        break;
      default:
        con.WriteLine();
        con.WriteLine("^C6Come on! Quit being a dwebe! Press the right keys!^C2"_w);
        // Holds the message until the caller responds, as the next pass draws the sheet again.
        Pause(con);
        break;
    }
  }
}

int RunChargen(Context& ctx) {
  // Set before start-up, so the limit is in place before the menu first waits for a key.
  SetCallerIdleLimit(ctx);
  ChargenState st(ctx);
  Console& con = st.con;
  // Has to run before the menu, whose first drawing already uses the configuration and the record.
  StartChargen(st);
  ChargenMenu(st);
  con.WriteLine("^C0"_w);
  // Sends out what is still buffered, including the colour reset, before the run returns.
  con.Flush();
  return kExitNormal;
}

}  // namespace dwx
