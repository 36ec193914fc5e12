#include "check/check.h"

#include <algorithm>

#include "check/game_file_checks.h"
#include "check/record_checks.h"
#include "check/sequence_checks.h"
#include "platform/dosname.h"
#include "platform/event_log.h"
#include "platform/exit.h"
#include "platform/file_names.h"
#include "platform/show_controls.h"
#include "store/store.h"
#include "transfer/shared/sequence_files.h"

namespace dwx {

const SysopCommand kCheckCommand = {
    "dwxcheck",
    "Usage: dwxcheck [--repair]\n"
    "Checks DWX.CFG's Network Node Number, every character file of the game (whole records,\n"
    "user numbers in range and each in one slot, the fields within their limits, no save left\n"
    "unfinished), the league's sequence files, and that the game's other files are what they\n"
    "must be (no link, FIFO or device where a program would refuse one). One line a finding;\n"
    "exit code 1 when something needs the sysop.\n"
    "Run it in the game directory.\n"
    "  --repair         rolls back a save left unfinished and drops a partial record at the end\n"
    "  --help, --version\n",
};

namespace {

// These are the kinds that the two repair calls in RunCheck deal with. A bad field or an
// unreadable file is only ever reported.
bool Repairable(const Finding& f) {
  return f.kind == Finding::Kind::kJournalPending || f.kind == Finding::Kind::kPartialRecord;
}

// The character file is G<node>.DAT, and its records hold the users 1 to 32767.
std::string NetworkNodeProblem(const std::string& node) {
  bool digits = !node.empty() && node.size() <= 5;
  int value = 0;
  for (char c : node) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) value = value * 10 + (c - '0');
  }
  if (digits && value >= 1 && value <= 32767) return {};
  return "DWX.CFG: Network Node Number \"" + ShowControls(node) +
         "\" is not a number from 1 to 32767: set it in dwxsetup.";
}

// Nothing is repaired through a file that is not what its kind must be.
bool MayRepair(const std::vector<Finding>& found) {
  return std::any_of(found.begin(), found.end(), Repairable) &&
         std::none_of(found.begin(), found.end(),
                      [](const Finding& f) { return f.kind == Finding::Kind::kFile; });
}

std::string LineOf(const std::string& name, const Finding& f) {
  return (f.file.empty() ? name : ShowControls(f.file)) + ": " + f.text;
}

}  // namespace

// Gives the options, or the reason for refusal at the first argument it does not know.
std::variant<CheckOptions, std::string> ParseCheckOptions(const std::vector<std::string>& args) {
  CheckOptions options;
  for (const std::string& arg : args) {
    if (arg == "--repair") {
      options.repair = true;
    } else {
      return UnknownArgument(arg);
    }
  }
  return options;
}

int RunCheck(SysopRun& run, const CheckOptions& options) {
  // Whatever has a character file's name: a FIFO or a directory there is a finding.
  const auto files = FindNamed(run.cwd, run.config.GamePath + "\\" + names::kCharacterFiles);
  size_t findings = 0, repairs = 0;
  if (const std::string line = NetworkNodeProblem(run.config.NetworkNode); !line.empty()) {
    SayLine(run, line);
    run.log.Write("check: " + line);
    ++findings;
  }
  int64_t records = 0;
  for (const std::filesystem::path& file : files) {
    const std::string name = ShowControls(file.filename().string());
    int32_t count = 0;
    std::vector<Finding> found = CheckCharacterFile(file, count);
    if (options.repair && MayRepair(found)) {
      for (const Finding& f : found) {
        if (!Repairable(f)) continue;
        const std::string line = name + ": repaired: " + f.text;
        SayLine(run, line);
        run.log.Write("check: " + line);
        ++repairs;
      }
      RecoverCharacterFile(file);
      DropPartialRecord(file);
      found = CheckCharacterFile(file, count);
    }
    records += count;
    for (const Finding& f : found) {
      const std::string line = LineOf(name, f);
      SayLine(run, line);
      run.log.Write("check: " + line);
    }
    findings += found.size();
  }
  for (const std::string& line : CheckSequenceFiles(run.game_dir, MicrosecondsNow())) {
    SayLine(run, line);
    run.log.Write("check: " + line);
    ++findings;
  }
  for (const std::string& line : CheckGameFiles(run.cwd, run.config, run.game_dir)) {
    SayLine(run, line);
    run.log.Write("check: " + line);
    ++findings;
  }
  const std::string summary =
      std::to_string(files.size()) +
      (files.size() == 1 ? " character file, " : " character files, ") + std::to_string(records) +
      (records == 1 ? " record: " : " records: ") +
      (findings == 0 ? std::string("sound")
                     : std::to_string(findings) + (findings == 1 ? " finding" : " findings")) +
      (repairs == 0 ? std::string()
                    : ", " + std::to_string(repairs) + (repairs == 1 ? " repair" : " repairs")) +
      ".";
  SayLine(run, summary);
  run.log.Write("check: " + summary);
  return findings == 0 ? kExitNormal : kExitAttention;
}

}  // namespace dwx
