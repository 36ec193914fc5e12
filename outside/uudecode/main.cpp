#include <filesystem>
#include <iostream>

#include "outside/uudecode/uudecode.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  dwx::IgnoreFileSizeSignal();
  std::vector<std::string> args(argv + 1, argv + argc);
  return dwx::RunUudecode(std::filesystem::current_path(), args, std::cerr);
}
