#pragma once
// What a program run is bound to: the caller's line, the clock, the launcher, the local screen and
// the current directory. main() binds the real ones; tests bind their own.

#include <filesystem>
#include <functional>

#include "platform/clock.h"
#include "platform/exec.h"
#include "platform/line.h"
#include "platform/screen.h"

namespace dwx {

struct Context {
  Line& line;
  Clock& clock;
  Launcher& launcher;
  LocalScreen& screen;
  std::filesystem::path cwd;  // the program's current directory (absolute)
};

// Runs body with a real context on descriptors 0 and 1 in the process's current directory:
// raw mode, signal handlers, the run time's reports. Returns the exit code. The body receives
// the context; ProgramExit and IoError thrown by it are turned into the exit code
// (IoError is reported first). show_title_always: the local screen is the program's own terminal.
int RunWithRealContext(const std::function<int(Context&)>& body, bool show_title_always = false);

// The same handling for a run in tests: catches ProgramExit and IoError (reporting it on the line).
int RunGuarded(Context& ctx, const std::function<int(Context&)>& body);

}  // namespace dwx
