/*
 * Passes the command line on to the unpack run. The leading words are first offered to the
 * standard options, and an answer there ends the program with its code. Otherwise the run starts
 * in a real context and gets every argument.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "platform/context.h"
#include "platform/usage.h"
#include "transfer/unpack/unpack.h"

namespace {

constexpr const char* kUsage =
    "Usage: dwxunpk DIR\n"
    "       dwxunpk --yes DIR\n"
    "Replaces the game's character file of each received G*.UUE file in the network directory\n"
    "DIR with its contents, asking for each. Run it in the game directory.\n"
    "  --yes DIR    every received file, without asking; one plain line a file\n"
    "  --help       this text\n"
    "  --version    the version\n";

}  // namespace

int main(int argc, char** argv) {
  // With argc 0 both ends are argv itself, so the list is empty and nothing past the array is
  // touched.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  // Only the words the tool reads: the directory, after --yes.
  const size_t read = !args.empty() && args[0] == "--yes" ? 2 : 1;
  const std::vector<std::string> words(args.begin(), args.begin() + std::min(read, args.size()));
  if (const auto code = dwx::AnswerStandardOptions("dwxunpk", words, kUsage, {"--yes"}))
    return *code;
  return dwx::RunWithRealContext("dwxunpk",
                                 [&](dwx::Context& ctx) { return dwx::RunDwxunpk(ctx, args); });
}
