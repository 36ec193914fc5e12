// Start-up and the main menu of the front end.

#include <cctype>

#include "common/chain.h"
#include "common/character_file.h"
#include "common/console.h"
#include "common/idle_limit.h"
#include "common/wwiv.h"
#include "door/door.h"
#include "door/door_state.h"
#include "platform/exit.h"

namespace dwx {

void LoadCallerCharacter(Console& con, DoorState& st) {
  CallerLookup lookup =
      FindCallerRecord(con.ctx(), st.Config, st.ChainUserNumber, st.Character);
  st.RecordFound = lookup.RecordFound;
  if (!st.RecordFound) MakeDefaultCharacter(st.Character, st.ChainUserNumber, st.ChainUserName);
}

namespace {

void EmptyLines(Console& con, int n) {
  for (int i = 0; i < n; ++i) con.WriteLine();
}

void DrawMainMenu(Console& con, const DoorState& st) {
  con.ClearScreen();
  EmptyLines(con, 5);
  con.WriteLine("               ^C1Dustwhistler On Line Role Playing Adventure"_w);
  EmptyLines(con, 3);
  con.WriteLine("                  ^C21: ^C3Modify/Update/Create a Character"_w);
  con.WriteLine("                  ^C22: ^C3Enter The Dustwhistler Trading Post"_w);
  con.WriteLine("                  ^C23: ^C3View your Character"_w);
  con.WriteLine("                  ^C24: ^C3View the Docs"_w);
  con.Write("                  ^C25: ^C3Quit Back to "_w);
  con.WriteLine(st.Config.BbsName);
  EmptyLines(con, 5);
  con.Write("^C5Choice> "_w);
}

void ActOnChoice(Console& con, DoorState& st) {
  const char key = st.Choice[0];
  switch (key) {
    case '1':
      con.Write("^C3Modify/Update/Create a Character"_w);
      LaunchProgram(con, st, "CHARGEN.EXE", "Chargen.exe");
      break;
    case '2':
      con.Write("^C3Enter The Dustwhistler Trading Post"_w);
      LaunchProgram(con, st, "BARTER.EXE", "Barter.exe");
      break;
    case '3':
      con.Write("^C3View your Character"_w);
      ViewCharacter(con, st);
      break;
    case '4':
      con.Write("^C3View the Docs"_w);
      HelpViewer(con, st);
      break;
    case '5':
      con.Write("^C3Quit Back to "_w);
      con.Write(st.Config.BbsName);
      st.QuitRequested = true;
      break;
    default:
      con.WriteLine();
      con.WriteLine("^C6Come On! Press the right keys!"_w);
      con.Write("^C3[PAUSE]"_w);
      con.ReadKey();
      break;
  }
}

}  // namespace

int RunDoor(Context& ctx) {
  SetCallerIdleLimit(ctx);
  Console con(ctx);
  con.ConsoleInit();
  ShowTitle(ctx);

  DoorState st;
  st.Config = LoadConfig(con);
  ChainInfo chain = ReadChainFile(con, st.Config);
  st.ChainUserNumber = chain.ChainUserNumber;
  st.ChainUserName = std::move(chain.ChainUserName);
  LoadCallerCharacter(con, st);

  st.QuitRequested = false;
  while (!st.QuitRequested) {
    ComputeDerived(st.Character, st.RollModifier);
    DrawMainMenu(con, st);
    const uint8_t key = con.ReadKey();
    st.Choice.assign(1, static_cast<char>(std::toupper(key)));
    ActOnChoice(con, st);
  }
  LeaveDoor(con, st);
  return kExitNormal;
}

}  // namespace dwx
