// Start-up of the creator and its menu under the character sheet.
#include "common/console.h"
#include "common/entry.h"
#include "common/idle_limit.h"
#include "common/sheet.h"
#include "common/wwiv.h"
#include "creator/creator.h"
#include "platform/exit.h"

namespace dwx {

void StartChargen(Console& con, ChargenState& st) {
  con.ConsoleInit();
  st.Config = LoadConfig(con);
  st.Chain = ReadChainFile(con, st.Config);
  st.Lookup = FindCallerRecord(con.ctx(), st.Config, st.Chain.ChainUserNumber, st.Record);
  if (!st.Lookup.RecordFound) {
    MakeDefaultCharacter(st.Record, st.Chain.ChainUserNumber, st.Chain.ChainUserName);
  }
}

namespace {

void DrawSheetAndMenu(Console& con, ChargenState& st) {
  ComputeDerived(st.Record, st.RollModifier);
  if (st.ShowSkillsPage) {
    SkillsPage(con, st.Config, st.Record, st.RollModifier);
    con.Write("^C3Skill Points:^C2 "_w);
    con.Write(st.Record.SkillPoints);
    con.WriteLine();
    con.WriteLine();
  } else {
    StatsPage(con, st.Config, st.Record);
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

void ChargenMenu(Console& con, ChargenState& st) {
  while (!st.MenuDone) {
    DrawSheetAndMenu(con, st);
    con.Write("^C5Choice> "_w);
    const uint8_t key = KeyEntry(con);
    con.Write("^C7"_w);
    con.Write(std::string(1, static_cast<char>(key)));
    switch (key) {
      case 'M': st.ShowSkillsPage = !st.ShowSkillsPage; break;
      case 'A': EnterAge(con, st.Record); break;
      case 'W': EnterWeight(con, st.Record); break;
      case 'H': EnterHeight(con, st.Record); break;
      case 'N': EnterCharacterName(con, st.Record); break;
      case 'C': GenerateStats(con, st.Record); break;
      case 'B': BuySellSkills(con, st.Record); break;
      case 'R': ChooseRace(con, st.Record); break;
      case 'S': SaveCharacter(con, st); break;
      case 'Q': st.MenuDone = true; break;
      default:
        con.WriteLine();
        con.WriteLine("^C6Come on! Quit being a dwebe! Press the right keys!^C2"_w);
        Pause(con);
        break;
    }
  }
}

int RunChargen(Context& ctx) {
  SetCallerIdleLimit(ctx);
  Console con(ctx);
  ChargenState st;
  StartChargen(con, st);
  ChargenMenu(con, st);
  con.WriteLine("^C0"_w);
  con.Flush();
  return kExitNormal;
}

}  // namespace dwx
