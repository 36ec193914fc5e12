#include "platform/usage.h"

#include "platform/exit.h"
#include "platform/write_all.h"

namespace dwx {

void WriteStandard(int fd, std::string_view text) { WriteAll(fd, text); }

std::string VersionText(std::string_view program) {
  return std::string(program) + " (Dustwhistler) " DWX_VERSION "\n";
}

bool IsOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

int AnswerHelp(std::string_view usage) {
  WriteStandard(1, usage);
  return kExitNormal;
}

int AnswerVersion(std::string_view program) {
  WriteStandard(1, VersionText(program));
  return kExitNormal;
}

int RefuseUsage(std::string_view program, std::string_view message, std::string_view usage) {
  WriteStandard(2, std::string(program) + ": " + std::string(message) + "\n" + std::string(usage));
  return kExitUsage;
}

std::optional<int> AnswerStandardOptions(std::string_view program,
                                         const std::vector<std::string>& args,
                                         std::string_view usage,
                                         std::initializer_list<std::string_view> own_options) {
  // Goes through all arguments before any is refused, so "--bogus --help" still gives the help. Of
  // --help and --version the first one wins.
  for (const std::string& arg : args) {
    if (arg == "--help") return AnswerHelp(usage);
    if (arg == "--version") return AnswerVersion(program);
  }
  for (const std::string& arg : args) {
    if (!IsOption(arg)) continue;
    bool known = false;
    for (std::string_view own : own_options) known = known || arg == own;
    if (!known) return RefuseUsage(program, "unknown option \"" + arg + "\"", usage);
  }
  return std::nullopt;
}

}  // namespace dwx
