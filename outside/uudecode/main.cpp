/*
 * Entry point of the decoder: standard options are answered first, and anything else is decoded
 * relative to the current directory, with messages on standard error.
 */
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "outside/uudecode/uudecode.h"
#include "platform/terminal.h"
#include "platform/usage.h"

namespace {

constexpr const char* kUsage =
    "Usage: dwx-uudecode FILE\n"
    "Writes the file that the uuencoded FILE names, only as a plain file name in the current\n"
    "directory (the stand-in for UUDECODE.COM).\n"
    "  --help       this text\n"
    "  --version    the version\n";

}  // namespace

int main(int argc, char** argv) {
  dwx::IgnoreFileSizeSignal();
  // Drops the program name. With argc 0, argv + 1 would lie beyond the end of the range.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const auto code = dwx::AnswerStandardOptions("dwx-uudecode", args, kUsage)) return *code;
  return dwx::RunUudecode(std::filesystem::current_path(), args, std::cerr);
}
