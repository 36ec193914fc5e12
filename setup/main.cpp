/*
 * Starts the setup form: --help and --version are answered first, any other argument is refused
 * with the usage, and only a bare command line reaches RunSetup.
 */
#include <string>
#include <vector>

#include "platform/context.h"
#include "platform/usage.h"
#include "setup/setup.h"

namespace {

constexpr const char* kUsage =
    "Usage: dwxsetup\n"
    "The setup form of DWX.CFG in the current directory, on a terminal of at least 80 x 25:\n"
    "F1 opens the form, F2 saves, Alt-X leaves. A DWX.CFG that is missing is made first.\n"
    "  --help       this text\n"
    "  --version    the version\n";

}  // namespace

int main(int argc, char** argv) {
  // argc may be 0; the range is then empty instead of starting beyond its end.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  if (const auto code = dwx::AnswerStandardOptions("dwxsetup", args, kUsage)) return *code;
  if (!args.empty()) return dwx::RefuseUsage("dwxsetup", "takes no arguments", kUsage);
  return dwx::RunWithRealContext("dwxsetup", dwx::RunSetup, true);
}
