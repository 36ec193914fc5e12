#pragma once
// Texts the game's programs write that the tests of several programs wait for or compare with,
// written once: as the caller gets them from the programs, with the BBS colour codes (^C and a
// digit) in them. A test that checks a screen byte for byte writes out that screen itself.

#include <string>
#include <string_view>

#include "common/wwiv.h"

namespace dwx::testing {

// The prompt of every menu.
inline const std::string kChoice = std::string("^C5Choice> "_w);
// A pause for any key.
inline const std::string kPause = std::string("^C3[PAUSE]"_w);
// The creator's and the editor's save of a record.
inline const std::string kSaving = std::string("^C2Saving Record....."_w);
// The trading post's goodbye.
inline const std::string kComeBackSoon = std::string("^C1Come back soon, partner!^C0\r\n"_w);

// The door's last words, to the BBS named in DWX.CFG.
inline std::string Loading(const std::string& bbs) {
  std::string text(std::string_view("^C7Please Wait.....loading "_w));
  return text.append(bbs).append("^C0\r\n\r\n"_w);
}

// The door's main menu, with the BBS named in DWX.CFG.
inline std::string DoorMainMenu(const std::string& bbs) {
  std::string menu = "\x1b[2J\r\n\r\n\r\n\r\n\r\n";
  menu.append("               ^C1Dustwhistler On Line Role Playing Adventure\r\n"_w);
  menu.append("\r\n\r\n\r\n");
  menu.append("                  ^C21: ^C3Modify/Update/Create a Character\r\n"_w);
  menu.append("                  ^C22: ^C3Enter The Dustwhistler Trading Post\r\n"_w);
  menu.append("                  ^C23: ^C3View your Character\r\n"_w);
  menu.append("                  ^C24: ^C3View the Docs\r\n"_w);
  menu.append("                  ^C25: ^C3Quit Back to "_w).append(bbs).append("\r\n");
  return menu.append("\r\n\r\n\r\n\r\n\r\n").append(kChoice);
}

}  // namespace dwx::testing
