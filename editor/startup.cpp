#include <string>

#include "common/config.h"
#include "common/console.h"
#include "common/write_check.h"
#include "common/wwiv.h"
#include "editor/editor.h"
#include "editor/editor_menu.h"
#include "editor/editor_state.h"
#include "editor/navigation.h"
#include "platform/exit.h"

namespace dwx {

namespace {

constexpr size_t kPasswordLength = 255;

// The game master's password, one try. An empty stored password opens nothing.
bool PasswordAccepted(EditorState& ed) {
  Console& con = ed.con;
  con.ClearScreen();
  con.GotoXY(20, 10);
  con.WriteLine("^C4Dustwhistler Character Editor"_w);
  con.WriteLine();
  con.WriteLine("^C1                   Enter the Gamemasters Password:^C7"_w);
  con.Write("                   ");
  std::string answer = con.ReadSecretLine(kPasswordLength);
  // Just the typed answer is folded, so secret matches a stored SECRET; a stored password must
  // hold no lower-case letters a to z to match.
  for (char& c : answer) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (!ed.cfg.GmPassword.empty() && answer == ed.cfg.GmPassword) {
    LogEvent(ed.con.ctx(), "game master password accepted");
    return true;
  }
  // What was typed never goes into the log.
  LogEvent(ed.con.ctx(), ed.cfg.GmPassword.empty()
                             ? "password try refused: no game master password is set"
                             : "password try refused: wrong password");
  con.WriteLine();
  con.WriteLine("^C6                            That's Not It!"_w);
  if (ed.cfg.GmPassword.empty()) {
    con.WriteLine("^C6           No GM Password is set. Set one in the setup program."_w);
  }
  return false;
}

void ExitPath(EditorState& ed) {
  ed.con.WriteLine();
  ed.con.Write("^C5Please Wait....Returning to "_w);
  ed.con.Write(ed.cfg.BbsName);
  ed.con.WriteLine(".....^C0"_w);
  ed.con.WriteLine();
  ed.con.Flush();
}

}  // namespace

int RunDwxedit(Context& ctx) {
  EditorState ed(ctx);
  ShowTitle(ctx);
  ed.cfg = LoadConfig(ed.con);
  RefuseUnwritable(ed.con, CharacterWrites(ctx, ed.cfg), ConfigMessages::Caller);
  if (PasswordAccepted(ed)) {
    ed.EditIndex = 0;
    ed.QuitEditor = false;
    ed.SkillsPageShown = false;
    LocateRecord(ed);
    EditorMenuLoop(ed);
  }
  ExitPath(ed);
  return kExitNormal;
}

}  // namespace dwx
