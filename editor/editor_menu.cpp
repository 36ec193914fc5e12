/*
 * Runs the editor as a loop: recompute derived values, draw one of two pages with the menu below
 * it, read a key and carry out its command. The commands talk to the loop only through
 * EditorState, so a changed field shows up at the next redraw and quitting is just a flag.
 */
#include "editor/editor_menu.h"

#include <string>

#include "common/entry.h"
#include "common/sheet.h"
#include "common/wwiv.h"
#include "editor/field_commands.h"
#include "editor/navigation.h"
#include "editor/save_delete.h"
#include "editor/skill_editing.h"
#include "editor/trading_post.h"

namespace dwx {

namespace {

void WriteEditorMenu(Console& con) {
  con.WriteLine();
  con.WriteLine(
      "^C2<^C3C^C2>^C1hange stats  R^C2<^C3e^C2>^C1name Character ^C2<^C3B^C2>^C1uy/sell Skills  ^C2<^C3M^C2>^C1oney"_w);
  con.WriteLine(
      "^C2<^C3A^C2>^C1ge           ^C2<^C3W^C2>^C1eight           ^C2<^C3H^C2>^C1eight           S^C2<^C3k^C2>^C1ill Points"_w);
  con.WriteLine(
      "^C2<^C3R^C2>^C1ace          ^C2<^C3S^C2>^C1ave Record      ^C2<^C3Q^C2>^C1uit Editor      ^C2<^C3G^C2>^C1enration Points"_w);
  con.WriteLine(
      "^C2<^C3T^C2>^C1rading Post  ^C2<^C3+^C2>^C1Next Record     ^C2<^C3-^C2>^C1Previous Record ^C2<^C3N^C2>^C1ode"_w);
  con.WriteLine(
      "^C1W^C2<^C3o^C2>^C1unds        ^C2<^C3L^C2>^C1anguages        ^C2<^C3D^C2>^C1elete Record    ^C2<^C3P^C2>^C1age"_w);
}

// The cases list capitals only, because the key arrives upper-cased; the menu's small e and k are
// matched as E and K.
void RunCommand(EditorState& ed, uint8_t key) {
  switch (key) {
    case 'P':
      // Only the flag flips here; the loop draws the other page on its next turn.
      ed.SkillsPageShown = !ed.SkillsPageShown;
      break;
    case 'A':
      EditAge(ed);
      break;
    case 'W':
      EditWeight(ed);
      break;
    case 'H':
      EditHeight(ed);
      break;
    case 'E':
      EditCharacterName(ed);
      break;
    case 'C':
      ChangeStats(ed);
      break;
    case 'B':
      EditSkills(ed);
      break;
    case 'R':
      EditRace(ed);
      break;
    case 'T':
      TradingPostMenu(ed);
      break;
    case '+':
      NextRecord(ed);
      break;
    case '-':
      PreviousRecord(ed);
      break;
    case 'K':
      EditSkillPoints(ed);
      break;
    case 'M':
      EditCash(ed);
      break;
    case 'G':
      EditGenerationPoints(ed);
      break;
    case 'N':
      ChangeNode(ed);
      break;
    case 'O':
      EditWounds(ed);
      break;
    case 'L':
      EditLanguages(ed);
      break;
    case 'D':
      DeleteRecord(ed);
      break;
    case 'S':
      SaveRecord(ed);
      break;
    case 'Q':
      // The loop tests this flag before drawing again. Nothing is saved on the way out.
      ed.QuitEditor = true;
      break;
    default:
      ed.con.WriteLine();
      ed.con.WriteLine("^C6Come on! Quit being a dwebe! Press the right keys!^C2"_w);
      Pause(ed.con);
      break;
  }
}

}  // namespace

void EditorMenuLoop(EditorState& ed) {
  while (!ed.QuitEditor) {
    // Must precede the drawing, since the last command may have changed the record or loaded
    // another one.
    ComputeDerived(ed.rec, ed.RollModifier);
    if (ed.SkillsPageShown) {
      SkillsPage(ed.con, ed.cfg, ed.rec, ed.RollModifier);
    } else {
      StatsPage(ed.con, ed.cfg, ed.rec);
    }
    WriteEditorMenu(ed.con);
    ed.con.Write("^C5Choice> "_w);
    const uint8_t key = KeyEntry(ed.con);
    // Set before the command runs, because LocateRecord compares it with "+" to pick the search
    // direction. Set later, a + would search by the previous key.
    ed.LastCommandKey = std::string(1, static_cast<char>(key));
    ed.con.Write("^C7"_w);
    ed.con.Write(ed.LastCommandKey);
    RunCommand(ed, key);
  }
}

}  // namespace dwx
