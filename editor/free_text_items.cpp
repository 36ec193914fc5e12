// The trading post's five free-text items outside the catalogue (the special items).

#include <string>

#include "common/entry.h"
#include "common/wwiv.h"
#include "editor/trading_post.h"

namespace dwx {

namespace {

constexpr size_t kSpecialItemLength = 30;

}  // namespace

void EditSpecialItems(EditorState& ed) {
  Console& con = ed.con;
  for (;;) {
    con.ClearScreen();
    for (int i = 0; i < 5; ++i) con.WriteLine();
    for (int i = 1; i <= kSpecialItemCount; ++i) {
      con.Write("^C1"_w);
      con.Write(static_cast<long>(i));
      con.Write(":^C7 "_w);
      if (ed.rec.SpecialItems[i].empty())
        con.WriteLine("<Blank>");
      else
        con.WriteTextLine(ed.rec.SpecialItems[i]);
    }
    con.WriteLine();
    con.WriteLine();
    con.WriteLine("^C2<^C3#^C2>^C1 of special item to change or ^C2<^C3Q^C2>^C1uit."_w);
    const char key = static_cast<char>(KeyEntry(con));
    if (key == 'Q') return;
    const int16_t n = ParseLineNumber(std::string_view(&key, 1));
    if (n < 1 || n > kSpecialItemCount) {
      con.WriteLine();
      con.WriteLine("^C6Must be 1 thru 5.^C7"_w);
      con.WriteLine();
      KeyEntry(con);
      continue;
    }
    con.Write("^C1"_w);
    con.Write(static_cast<long>(n));
    con.Write(": ^C7"_w);
    ed.rec.SpecialItems[n] = TextEntry(con, kSpecialItemLength);
  }
}

}  // namespace dwx
