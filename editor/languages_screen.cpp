#include <string>

#include "common/entry.h"
#include "common/wwiv.h"
#include "editor/field_commands.h"

namespace dwx {

namespace {

constexpr size_t kLanguageLength = 255;

}  // namespace

// One change or one refusal, then back to the editor menu.
void EditLanguages(EditorState& ed) {
  Console& con = ed.con;
  con.ClearScreen();
  con.WriteLine();
  for (int slot = 1; slot <= 2; ++slot) {
    con.Write("^C1"_w);
    con.Write(static_cast<long>(slot));
    con.Write(": ^C7"_w);
    if (ed.rec.Languages[slot].empty())
      con.WriteLine("<Blank>");
    else
      con.WriteTextLine(ed.rec.Languages[slot]);
  }
  con.WriteLine();
  con.WriteLine("^C2<^C3#^C2>^C1 of language to change or ^C2<^C3Q^C2>^C1uit."_w);
  const char key = static_cast<char>(KeyEntry(con));
  if (key == 'Q') return;
  const int16_t slot = ParseLineNumber(std::string_view(&key, 1));
  if (slot != 1 && slot != 2) {
    con.WriteLine();
    con.WriteLine("^C6Must be 1 thru 2.^C7"_w);
    con.WriteLine();
    KeyEntry(con);
    return;
  }
  con.Write("^C1"_w);
  con.Write(static_cast<long>(slot));
  con.Write(": ^C7"_w);
  ed.rec.Languages[slot] = TextEntry(con, kLanguageLength);
}

}  // namespace dwx
