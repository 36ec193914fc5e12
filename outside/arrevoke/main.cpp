// Takes the game's access-restriction letter from the user named in NUMBER.DAT.
#include <iostream>
#include <string>
#include <vector>

#include "outside/userlist/user_list.h"
#include "platform/terminal.h"
#include "platform/usage.h"

namespace {

constexpr const char* kUsage =
    "Usage: arrevoke USERLIST\n"
    "Takes the game's access-restriction letter from the user named in NUMBER.DAT (in the current\n"
    "directory) in the BBS user list USERLIST, a WWIV USER.LST.\n"
    "  --help       this text\n"
    "  --version    the version\n";

}  // namespace

int main(int argc, char** argv) {
  // This call has to stay ahead of RunAccessStandIn, which does the work on the user list.
  dwx::IgnoreFileSizeSignal();
  // Copies the arguments after the program name: argc 2 gives one string, argc 1 none, and argc 0
  // also none because the start is then not moved on.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // An empty optional means no standard option was answered, and only then does the run go on to
  // the revoke.
  if (const auto code = dwx::AnswerStandardOptions("arrevoke", args, kUsage)) return *code;
  return dwx::userlist::RunAccessStandIn(std::filesystem::current_path(), args,
                                         dwx::userlist::AccessChange::Revoke, std::cerr);
}
