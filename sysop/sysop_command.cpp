#include "sysop/sysop_command.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

#include "platform/clock.h"
#include "platform/dosname.h"
#include "platform/event_log.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_names.h"
#include "platform/show_controls.h"
#include "platform/usage.h"

namespace dwx {

namespace {

void WriteQuietly(int fd, std::string_view bytes) {
  try {
    WriteAll(fd, bytes, "standard error");
  } catch (const IoError&) {
  }
}

}  // namespace

std::optional<int> InfoOption(const SysopCommand& command, const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--help") return AnswerHelp(command.usage);
    if (arg == "--version") return AnswerVersion(command.name);
  }
  return std::nullopt;
}

int RefuseCommandLine(const SysopCommand& command, std::string_view reason) {
  return RefuseUsage(command.name, reason, command.usage);
}

std::string UnknownArgument(std::string_view arg) {
  return std::string(IsOption(arg) ? "unknown option \"" : "unknown argument \"") +
         ShowControls(arg) + "\"";
}

std::optional<ConfigRecord> ReadConfig(const std::filesystem::path& cwd, EventLog& log,
                                       bool quiet) {
  const std::filesystem::path path = FindConfigFile(cwd);
  if (path.empty()) {
    if (quiet) return std::nullopt;
    log.Write("no " + std::string(names::kConfig) + " in " + cwd.string());
    TellError("No config file: DWX.CFG is not in " + cwd.string() + ".");
    return std::nullopt;
  }
  return ReadConfigFile(path);
}

int RunSysopCommand(const SysopCommand& command, const std::filesystem::path& cwd, Clock& clock,
                    EventLog& log, const std::function<int(SysopRun&)>& body,
                    bool config_optional) {
  (void)command;
  RunLogBinding binding(&log);
  log.Write("start");
  int code = kExitNormal;
  try {
    if (std::optional<ConfigRecord> config = ReadConfig(cwd, log, config_optional)) {
      std::filesystem::path game_dir = ResolveDosPath(cwd, config->GamePath);
      std::error_code ec;
      log.SetDirectory(std::filesystem::is_directory(game_dir, ec) ? game_dir : cwd);
      SysopRun run{cwd, std::move(*config), std::move(game_dir), clock, log};
      code = body(run);
    } else if (config_optional) {
      log.SetDirectory(cwd);
      SysopRun run{cwd, ConfigRecord{}, cwd, clock, log, false};
      code = body(run);
    } else {
      code = kExitAttention;
    }
  } catch (const IoError& e) {
    const std::string report = IoErrorReport(e);
    log.Write(report);
    TellError(report);
    code = kExitIoError;
  }
  log.Write("end: exit code " + std::to_string(code));
  log.Finish();
  return code;
}

int RunSysopMain(const SysopCommand& command, const std::function<int(SysopRun&)>& body,
                 bool config_optional) {
  SystemClock clock;
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  EventLog log(clock, command.name, static_cast<long>(getpid()), cwd, ConfiguredLogLimit());
  return RunSysopCommand(command, cwd, clock, log, body, config_optional);
}

void WriteAll(int fd, std::string_view bytes, std::string_view name) {
  while (!bytes.empty()) {
    const auto n =
        ::write(fd, bytes.data(), static_cast<unsigned>(std::min<size_t>(bytes.size(), 65536)));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoError{"write", std::string(name), errno};
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void SayLine(SysopRun& run, std::string_view line) { run.out(std::string(line) + "\r\n"); }

void TellError(std::string_view line) { WriteQuietly(2, std::string(line) + "\r\n"); }

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace dwx
