// Start-up and the main menu of the front end.

#include <cctype>

#include "common/caller_record.h"
#include "common/caller_start.h"
#include "common/chain.h"
#include "common/console.h"
#include "common/idle_limit.h"
#include "common/wwiv.h"
#include "door/door.h"
#include "door/door_state.h"
#include "platform/exit.h"
#include "platform/file_names.h"

namespace dwx {

namespace {

// A caller without a saved character plays the default one.
void DefaultIfNoRecord(DoorState& st) {
  if (!st.Lookup.RecordFound)
    MakeDefaultCharacter(st.rec, st.chain.ChainUserNumber, st.chain.ChainUserName);
}

}  // namespace

// Rereads the record so that Lookup and rec agree again. If a started program has removed the
// record, RecordFound is false and the caller goes on with the default character.
void LoadCallerCharacter(DoorState& st) {
  st.Lookup = FindCallerRecord(st.con.ctx(), st.cfg, st.chain.ChainUserNumber, st.rec);
  DefaultIfNoRecord(st);
}

namespace {

void EmptyLines(Console& con, int n) {
  for (int i = 0; i < n; ++i) con.WriteLine();
}

void DrawMainMenu(DoorState& st) {
  Console& con = st.con;
  con.ClearScreen();
  EmptyLines(con, 5);
  con.WriteLine("               ^C1Dustwhistler On Line Role Playing Adventure"_w);
  EmptyLines(con, 3);
  con.WriteLine("                  ^C21: ^C3Modify/Update/Create a Character"_w);
  con.WriteLine("                  ^C22: ^C3Enter The Dustwhistler Trading Post"_w);
  con.WriteLine("                  ^C23: ^C3View your Character"_w);
  con.WriteLine("                  ^C24: ^C3View the Docs"_w);
  con.Write("                  ^C25: ^C3Quit Back to "_w);
  con.WriteLine(st.cfg.BbsName);
  EmptyLines(con, 5);
  con.Write("^C5Choice> "_w);
}

void ActOnChoice(DoorState& st) {
  Console& con = st.con;
  const char key = st.Choice[0];
  switch (key) {
    case '1':
      con.Write("^C3Modify/Update/Create a Character"_w);
      LaunchProgram(st, names::kChargen, "Chargen.exe");
      break;
    case '2':
      con.Write("^C3Enter The Dustwhistler Trading Post"_w);
      LaunchProgram(st, names::kBarter, "Barter.exe");
      break;
    case '3':
      con.Write("^C3View your Character"_w);
      ViewCharacter(st);
      break;
    case '4':
      con.Write("^C3View the Docs"_w);
      HelpViewer(st);
      break;
    case '5':
      con.Write("^C3Quit Back to "_w);
      con.Write(st.cfg.BbsName);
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
  DoorState st(ctx);
  Console& con = st.con;
  ShowTitle(ctx);
  st.Lookup = StartCaller(con, st.cfg, st.chain, st.rec);
  // Has to follow StartCaller: Lookup tells whether a default is needed, and st.chain supplies its
  // user number and name.
  DefaultIfNoRecord(st);

  st.QuitRequested = false;
  while (!st.QuitRequested) {
    // Done again in each round, because LaunchProgram may have put another record into st.rec
    // since the last one. Stored derived values are not relied on: a record with Strength 15,
    // Agility 10, Concentration 7 and DamagePoints 0 is shown with 32.
    ComputeDerived(st.rec, st.RollModifier);
    DrawMainMenu(st);
    const uint8_t key = con.ReadKey();
    // toupper needs a value that fits an unsigned char, which uint8_t ensures. Choice is one
    // character long after this, so ActOnChoice can read its first element.
    st.Choice.assign(1, static_cast<char>(std::toupper(key)));
    // When a started program ended for a hang-up or the time left, ProgramExit passes through here
    // and LeaveDoor is skipped.
    ActOnChoice(st);
  }
  LeaveDoor(st);
  return kExitNormal;
}

}  // namespace dwx
