// Menu key 4: the help files, a menu of twelve texts in the game directory.

#include <string>

#include "common/console.h"
#include "common/wwiv.h"
#include "door/door_state.h"
#include "door/help_file.h"
#include "platform/context.h"
#include "platform/dosname.h"
#include "platform/file_kinds.h"
#include "platform/file_names.h"

namespace dwx {

namespace {

// Has to stay equal to the number in the last line that DrawHelpMenu writes.
constexpr int kReturnChoice = 13;

void DrawHelpMenu(Console& con) {
  con.ClearScreen();
  con.WriteLine();
  con.WriteLine();
  con.WriteLine("             ^C1Dustwhistler Role Playing Adventure Help Files"_w);
  for (int i = 0; i < 4; ++i) con.WriteLine();
  con.WriteLine("                  ^C2 1: ^C3Introduction"_w);
  con.WriteLine("                  ^C2 2: ^C3Creating A Character"_w);
  con.WriteLine("                  ^C2 3: ^C3Skills"_w);
  con.WriteLine("                  ^C2 4: ^C3Combat And Healing"_w);
  con.WriteLine("                  ^C2 5: ^C3Gambling"_w);
  con.WriteLine("                  ^C2 6: ^C3Skill Points and Character Growth"_w);
  con.WriteLine("                  ^C2 7: ^C3Weapons"_w);
  con.WriteLine("                  ^C2 8: ^C3Equipment and Supplies"_w);
  con.WriteLine("                  ^C2 9: ^C3Indians"_w);
  con.WriteLine("                  ^C210: ^C3Non-Player-Charcters"_w);
  con.WriteLine("                  ^C211: ^C3Encounters"_w);
  con.WriteLine("                  ^C212: ^C3Appendix"_w);
  con.WriteLine("                  ^C213: ^C3Return to Main Menu"_w);
  con.WriteLine();
  con.Write("^C5Choice> "_w);
}

// The digits of the typed line, in their order.
std::string ChoiceText(const std::string& typed) {
  std::string digits;
  // Other characters are dropped, not refused: "x1 2" becomes "12" and "abc" becomes an empty
  // string. Leading zeros stay.
  for (char c : typed)
    if (c >= '0' && c <= '9') digits.push_back(c);
  return digits;
}

// The choice number; 0 for no digits, and -1 beyond the 16-bit range (no valid choice).
int ChoiceNumber(const std::string& digits) {
  int value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    // Testing after each digit prevents overflow however long the line is: value is at most 32767
    // before the next digit, so it can't pass 327679. For "32779" the fifth digit returns -1.
    if (value > 32767) return -1;
  }
  return value;
}

void PauseKey(Console& con) {
  con.Write("^C3[PAUSE]"_w);
  con.ReadKey();
}

void ShowHelpFile(Console& con, const std::string& dos_name) {
  Context& ctx = con.ctx();
  if (!FileExists(ctx.cwd, dos_name)) {
    // Not found, as a directory search finds files; what is there instead is told in the log.
    const std::filesystem::path path = ResolveDosPath(ctx.cwd, dos_name);
    if (const auto why = KindProblem(path, FileKind::kHelpText, FileUse::kRead)) {
      LogEvent(ctx, "help text " + path.string() + " not shown: " + *why);
    }
    con.WriteLine();
    con.WriteLine("^C1File not found..Please inform SysOp."_w);
    PauseKey(con);
    return;
  }
  HelpFile file(ResolveDosPath(ctx.cwd, dos_name));
  bool stop_listing = false;
  std::string line;
  while (!file.AtEnd() && !stop_listing) {
    file.ReadLine(line);
    if (con.KeyPressed()) stop_listing = true;
    con.Write("^C5"_w);
    con.WriteLine(line);
  }
  // The key that stopped the listing is the one this pause takes.
  PauseKey(con);
  file.Close();
}

}  // namespace

void HelpViewer(DoorState& st) {
  Console& con = st.con;
  bool back_to_main = false;
  while (!back_to_main) {
    DrawHelpMenu(con);
    const std::string digits = ChoiceText(con.ReadLine(255));
    const int choice = ChoiceNumber(digits);
    if (choice >= 1 && choice <= names::kHelpTexts) {
      ShowHelpFile(con, st.cfg.GamePath + "\\" + names::HelpTextName(digits));
    } else if (choice == names::kHelpTexts + 1) {
      ShowHelpFile(con, st.cfg.GamePath + "\\" + names::kAppendix);
    } else if (choice == kReturnChoice) {
      back_to_main = true;
    } else {
      con.WriteLine();
      con.WriteLine("^C6Press the right key moron!"_w);
      PauseKey(con);
    }
  }
}

}  // namespace dwx
