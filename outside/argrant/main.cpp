// Gives the user named in NUMBER.DAT the game's access-restriction letter.
#include <iostream>
#include <string>
#include <vector>

#include "outside/userlist/user_list.h"
#include "platform/terminal.h"
#include "platform/usage.h"

namespace {

constexpr const char* kUsage =
    "Usage: argrant USERLIST\n"
    "Gives the user named in NUMBER.DAT (in the current directory) the game's access-restriction\n"
    "letter in the BBS user list USERLIST, a WWIV USER.LST.\n"
    "  --help       this text\n"
    "  --version    the version\n";

}  // namespace

// IgnoreFileSizeSignal comes before the arguments are read, so it is already in force when the
// user list is worked on.
int main(int argc, char** argv) {
  dwx::IgnoreFileSizeSignal();
  // Drops the program name. With argc 0 both ends are argv, which gives an empty list and not a
  // range that starts past its end.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // A filled result is the exit code of an answered option, and main ends here without reaching
  // the user list.
  if (const auto code = dwx::AnswerStandardOptions("argrant", args, kUsage)) return *code;
  return dwx::userlist::RunAccessStandIn(std::filesystem::current_path(), args,
                                         dwx::userlist::AccessChange::Grant, std::cerr);
}
