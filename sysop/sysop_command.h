#pragma once
// The start and end of a sysop's command (dwxroster, dwxbackup, dwxcheck): --help and
// --version, the refusal of a bad command line, DWX.CFG and the game directory, DWX.LOG, and
// the run time's I/O error report on standard error (standard output may hold a bulletin).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"

namespace dwx {

class Clock;
class EventLog;

// Exit code of a command that found something for the sysop to see to.
inline constexpr int kExitAttention = 1;

struct SysopCommand {
  const char* name;   // the program's name, as in the log
  const char* usage;  // the --help text, lines ending in LF
};

// --help or --version among args: the usage or the version on standard output, exit code 0.
std::optional<int> InfoOption(const SysopCommand& command, const std::vector<std::string>& args);

// A bad command line: the reason and the usage on standard error; returns kExitUsage.
int RefuseCommandLine(const SysopCommand& command, std::string_view reason);

// The refusal of an argument that is an option the command does not know, or else one it
// does not take.
std::string UnknownArgument(std::string_view arg);

// Writes all of bytes to standard output (IoError{"write", "standard output"} when it fails).
void WriteStandardOutput(std::string_view bytes);

// What a run works with.
struct SysopRun {
  std::filesystem::path cwd;       // where it runs, which holds DWX.CFG
  ConfigRecord config;             // DWX.CFG
  std::filesystem::path game_dir;  // GamePath resolved against cwd
  Clock& clock;
  EventLog& log;
  bool has_config = true;  // false: DWX.CFG is missing (only for a command that allows that)
  // Standard output (IoError{"write"} when it fails); a test may catch it instead.
  std::function<void(std::string_view)> out = WriteStandardOutput;
};

// A line on the run's output, CR LF ended.
void SayLine(SysopRun& run, std::string_view line);

// Reads DWX.CFG in cwd. Empty when missing, with the reason in the log and on standard error
// unless quiet.
std::optional<ConfigRecord> ReadConfig(const std::filesystem::path& cwd, EventLog& log,
                                       bool quiet = false);

// Runs body in cwd with DWX.CFG read and the log in the game directory ("start" and the end
// logged). A missing DWX.CFG ends the run with kExitAttention, unless config_optional (then
// the body runs in cwd without it); an IoError with the report on standard error, in the log
// and kExitIoError.
int RunSysopCommand(const SysopCommand& command, const std::filesystem::path& cwd, Clock& clock,
                    EventLog& log, const std::function<int(SysopRun&)>& body,
                    bool config_optional = false);

// The same for main(): the process's directory, the system clock, DWX.LOG.
int RunSysopMain(const SysopCommand& command, const std::function<int(SysopRun&)>& body,
                 bool config_optional = false);

// One line on standard error, CR LF ended; never fails.
void TellError(std::string_view line);

// The command-line arguments after the program's name.
std::vector<std::string> Arguments(int argc, char** argv);

}  // namespace dwx
