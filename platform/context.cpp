#include "platform/context.h"

#include "platform/exit.h"
#include "platform/terminal.h"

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

}  // namespace

int RunGuarded(Context& ctx, const std::function<int(Context&)>& body) {
  try {
    int code = body(ctx);
    ctx.line.Flush();
    return code;
  } catch (const ProgramExit& e) {
    if (e.code != kExitHangup) FlushQuietly(ctx.line);
    return e.code;
  } catch (const IoError& e) {
    FlushQuietly(ctx.line);
    try {
      ctx.line.Write(IoErrorReport(e));
      ctx.line.Write("\r\n");
      ctx.line.Flush();
    } catch (const ProgramExit&) {
    } catch (const IoError&) {
    }
    return kExitIoError;
  }
}

int RunWithRealContext(const std::function<int(Context&)>& body, bool show_title_always) {
  InstallSignalHandlers();
  EnterRawMode(0);
  FdSource in(0);
  FdSink out(1);
  Line line(in, out);
  SystemClock clock;
  ProcessLauncher launcher;
  TerminalScreen screen(show_title_always);
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  Context ctx{line, clock, launcher, screen, cwd};
  int code = RunGuarded(ctx, body);
  RestoreTerminal();
  return code;
}

}  // namespace dwx
