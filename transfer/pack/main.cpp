/*
 * Answers the standard options first and ends there if one was given; otherwise hands the full
 * argument list to RunDwxpack inside a real context.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "platform/context.h"
#include "platform/usage.h"
#include "transfer/pack/pack.h"

namespace {

constexpr const char* kUsage =
    "Usage: dwxpack DIR\n"
    "       dwxpack --own DIR\n"
    "Encodes the game's character files G*.DAT into G*.UUE files in the network directory DIR,\n"
    "asking for each. Run it in the game directory.\n"
    "  --own DIR    only this BBS's own file, without asking; one plain line a file\n"
    "  --help       this text\n"
    "  --version    the version\n";

}  // namespace

int main(int argc, char** argv) {
  // Drops the program name; an argc of 0 gives an empty list instead of a range that starts past
  // its end.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  // Only the words the tool reads: the directory, after --own.
  const size_t read = !args.empty() && args[0] == "--own" ? 2 : 1;
  // The min keeps the range inside args: a lone --own asks for 2 words but yields 1, and no
  // arguments yield none.
  const std::vector<std::string> words(args.begin(), args.begin() + std::min(read, args.size()));
  if (const auto code = dwx::AnswerStandardOptions("dwxpack", words, kUsage, {"--own"}))
    return *code;
  return dwx::RunWithRealContext("dwxpack",
                                 [&](dwx::Context& ctx) { return dwx::RunDwxpack(ctx, args); });
}
