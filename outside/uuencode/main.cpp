/*
 * Entry point of the encoder: standard options are answered first, and anything else is encoded
 * into the current directory, with messages on standard error.
 */
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "outside/uuencode/uuencode.h"
#include "platform/terminal.h"
#include "platform/usage.h"

namespace {

constexpr const char* kUsage =
    "Usage: dwx-uuencode FILE\n"
    "Writes FILE uuencoded into NAME.UUE in the current directory (the stand-in for "
    "UUENCODE.COM).\n"
    "  --help       this text\n"
    "  --version    the version\n";

}  // namespace

int main(int argc, char** argv) {
  dwx::IgnoreFileSizeSignal();
  // Drops the program name, or nothing when argc is 0, which keeps the range valid.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const auto code = dwx::AnswerStandardOptions("dwx-uuencode", args, kUsage)) return *code;
  return dwx::RunUuencode(std::filesystem::current_path(), args, std::cerr);
}
