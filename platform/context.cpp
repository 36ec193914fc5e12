#include "platform/context.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/output_drain.h"
#include "platform/process_alive.h"
#include "platform/telnet.h"
#include "platform/terminal.h"
#include "platform/terminal_kind.h"

namespace dwx {

namespace {

// Sends what is pending; a line that is gone or broken is no reason to stop ending.
void FlushQuietly(Line& line) {
  try {
    line.Flush();
  } catch (const ProgramExit&) {
  } catch (const IoError&) {
  }
}

// Why a program threw its end, when the exception does not say.
const char* ThrownEndReason(int code) {
  // A code not listed gives null, and the log then shows the number alone.
  switch (code) {
    case kExitNormal:
      return "normal";
    case kExitHangup:
      return "hang-up";
    case kExitBreak:
      return "Ctrl-C";
    default:
      return nullptr;
  }
}

}  // namespace

void LogEvent(Context& ctx, std::string_view message) {
  if (ctx.log) ctx.log->Write(message);
}

void SetLogGameDirectory(Context& ctx, std::string_view game_path) {
  if (!ctx.log) return;
  // Makes is_directory answer false on an error instead of throwing, which selects the fallback to
  // the current directory.
  std::error_code ec;
  std::filesystem::path dir = ResolveDosPath(ctx.cwd, game_path).lexically_normal();
  // Never the root: a game not set up yet logs where it runs.
  const bool usable = dir != dir.root_path() && std::filesystem::is_directory(dir, ec);
  ctx.log->SetDirectory(usable ? dir : ctx.cwd);
}

void SetLogUser(Context& ctx, int user) {
  if (ctx.log) ctx.log->SetUser(user);
}

void SetLogNode(Context& ctx, int node) {
  if (ctx.log) ctx.log->SetNode(node);
}

// The start and end entries enclose the body, and the log is finished only after the end entry. A
// ProgramExit or IoError does not leave this function.
int RunGuarded(Context& ctx, const std::function<int(Context&)>& body) {
  RunLogBinding binding(ctx.log);
  LogEvent(ctx, "start");
  int code = kExitNormal;
  const char* why = nullptr;
  try {
    code = body(ctx);
    // Another code returned by the body gets no reason, so the entry reads just "end: exit code
    // 3", for example.
    if (code == kExitNormal) why = "normal";
    // Inside the try on purpose: if sending the last output fails or finds the caller gone, that
    // decides the exit code instead of the body's result.
    ctx.line.Flush();
  } catch (const ProgramExit& e) {
    // After a hang-up nobody is left to receive the pending output.
    if (e.code != kExitHangup) FlushQuietly(ctx.line);
    code = e.code;
    why = e.why ? e.why : ThrownEndReason(e.code);
  } catch (const IoError& e) {
    const std::string report = IoErrorReport(e);
    // Logged before the line is touched, since the line itself may be what failed. The flush after
    // it sends earlier output ahead of the report.
    LogEvent(ctx, report);
    FlushQuietly(ctx.line);
    try {
      ctx.line.Write(report);
      ctx.line.Write("\r\n");
      ctx.line.Flush();
    } catch (const ProgramExit&) {
    } catch (const IoError&) {
    }
    code = kExitIoError;
    why = "I/O error";
  }
  LogEvent(ctx,
           "end: exit code " + std::to_string(code) + (why ? std::string(" (") + why + ")" : ""));
  if (ctx.log) ctx.log->Finish();
  return code;
}

namespace {

int RunReal(const char* program, const std::function<int(Context&)>& body, bool show_title_always,
            const Session& session, const LineStages& stages) {
  InstallSignalHandlers();
  // On a socket the caller is not on descriptor 0: whatever terminal is there stays as it is.
  if (session.socket_fd < 0) EnterRawMode(0);
  CallerEnds ends(session.socket_fd, session.telnet);
  std::unique_ptr<ByteSource> staged_in = stages.input ? stages.input(ends.in()) : nullptr;
  std::unique_ptr<ByteSink> staged_out = stages.output ? stages.output(ends.out()) : nullptr;
  Line line(staged_in ? *staged_in : ends.in(), staged_out ? *staged_out : ends.out());
  const int out_fd = session.socket_fd >= 0 ? session.socket_fd : 1;
  line.SetDrain([out_fd] { WaitUntilOutputTaken(out_fd); });
  SystemClock clock;
  TerminalScreen screen(show_title_always);
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  EventLog log(clock, program, CurrentProcessId(), cwd, ConfiguredLogLimit());
  // Standard error shared with the caller's line would show the caller the sysop's trouble.
  log.TellProblems(!OutputAndErrorShared());
  ProcessLauncher process_launcher(&log);
  LoggingLauncher launcher(process_launcher, log);
  Session found = session;
  if (ends.on_socket())
    found.telnet = ends.speaks_telnet() ? TelnetMode::Telnet : TelnetMode::Plain;
  Context ctx{line, clock, launcher, screen, cwd, &log, found};
  if (session.node > 0) SetLogNode(ctx, session.node);
  int code = RunGuarded(ctx, body);
  // The last words reach a caller whose BBS stops reading when the program is gone.
  if (code != kExitHangup && !HangupRequested()) line.Drain();
  RestoreTerminal();
  return code;
}

}  // namespace

int RunWithRealContext(const char* program, const std::function<int(Context&)>& body,
                       bool show_title_always) {
  return RunReal(program, body, show_title_always, Session{}, LineStages{});
}

int RunWithRealContext(const char* program, const std::function<int(Context&)>& body,
                       const Session& session, const LineStages& stages) {
  // Sessions started this way never force the title to be shown.
  return RunReal(program, body, false, session, stages);
}

}  // namespace dwx
