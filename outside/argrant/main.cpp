// Gives the user named in NUMBER.DAT the game's access-restriction letter.
#include <iostream>
#include <string>
#include <vector>

#include "outside/userlist/user_list.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  dwx::IgnoreFileSizeSignal();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return dwx::userlist::RunAccessStandIn(std::filesystem::current_path(), args,
                                         dwx::userlist::AccessChange::Grant, std::cerr);
}
