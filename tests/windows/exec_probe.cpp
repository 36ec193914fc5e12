// Starts ARGS_ECHO.EXE from the current directory with words that need quoting, its standard
// error going to DWX.LOG there, and writes the exit code it gave.
#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/exec.h"
#include "platform/line.h"

int main() {
  const std::filesystem::path dir = std::filesystem::current_path();
  dwx::SystemClock clock;
  dwx::EventLog log(clock, "exec_probe", 1, dir, 1 << 20);
  log.SetDirectory(dir);
  dwx::ProcessLauncher launcher(&log);
  const int code = launcher.Run(dir, "args_echo.EXE", " one  two ",
                                {"with blank", "quote\"d", "back\\slash\\", "", "end\\\"s"});
  const int missing = launcher.Run(dir, "NOSUCH.EXE", "");
  const std::string line =
      "exit " + std::to_string(code) + ", missing " + std::to_string(missing) + "\r\n";
  dwx::FdSink(1).Write(line.data(), line.size());
  log.Finish();
  return 0;
}
