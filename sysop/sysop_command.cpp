#include "sysop/sysop_command.h"

#include <system_error>

#include "platform/clock.h"
#include "platform/context.h"
#include "platform/dosname.h"
#include "platform/event_log.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_names.h"
#include "platform/line.h"
#include "platform/process_alive.h"
#include "platform/screen.h"
#include "platform/show_controls.h"
#include "platform/usage.h"
#include "platform/write_all.h"

namespace dwx {

std::optional<int> InfoOption(const SysopCommand& command, const std::vector<std::string>& args) {
  // The first match wins, wherever it stands: "x --version --help" answers with the version.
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

namespace {

// A sysop's command has no caller: nothing comes in, its line is standard error (where the run
// time's report goes), and it starts no program and shows no title.
class NoInput : public ByteSource {
 public:
  int Read(int) override { return kEnd; }
  bool Ready() override { return true; }
};

class NoPrograms : public Launcher {
 public:
  using Launcher::Run;
  int Run(const std::filesystem::path&, std::string_view, std::string_view,
          const std::vector<std::string>&) override {
    return kNotStarted;
  }
};

class NoScreen : public LocalScreen {
 public:
  void Show(const ScreenImage&) override {}
};

}  // namespace

int RunSysopCommand(const SysopCommand& command, const std::filesystem::path& cwd, Clock& clock,
                    EventLog& log, const std::function<int(SysopRun&)>& body,
                    bool config_optional) {
  (void)command;
  NoInput input;
  FdSink errors(2);
  Line line(input, errors);
  NoPrograms launcher;
  NoScreen screen;
  Context ctx{line, clock, launcher, screen, cwd, &log};
  return RunGuarded(ctx, [&](Context&) {
    if (std::optional<ConfigRecord> config = ReadConfig(cwd, log, config_optional)) {
      std::filesystem::path game_dir = ResolveDosPath(cwd, config->GamePath);
      std::error_code ec;
      log.SetDirectory(std::filesystem::is_directory(game_dir, ec) ? game_dir : cwd);
      SysopRun run{cwd, std::move(*config), std::move(game_dir), clock, log};
      return body(run);
    }
    if (!config_optional) return kExitAttention;
    log.SetDirectory(cwd);
    SysopRun run{cwd, ConfigRecord{}, cwd, clock, log, false};
    return body(run);
  });
}

int RunSysopMain(const SysopCommand& command, const std::function<int(SysopRun&)>& body,
                 bool config_optional) {
  SystemClock clock;
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  EventLog log(clock, command.name, CurrentProcessId(), cwd, ConfiguredLogLimit());
  return RunSysopCommand(command, cwd, clock, log, body, config_optional);
}

void WriteStandardOutput(std::string_view bytes) {
  if (const int err = WriteAll(1, bytes)) throw IoError{"write", "standard output", err};
}

void SayLine(SysopRun& run, std::string_view line) { run.out(std::string(line) + "\r\n"); }

void TellError(std::string_view line) { WriteAll(2, std::string(line) + "\r\n"); }

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace dwx
