#pragma once
// What a program run is bound to: the caller's line, the clock, the launcher, the local screen,
// the current directory, the log and the caller's session. main() binds the real ones; tests bind
// their own.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/exec.h"
#include "platform/line.h"
#include "platform/screen.h"
#include "platform/session.h"

namespace dwx {

// The file fault hooks (platform/file.h, file_faults) are not here but process-wide: every File
// passes through them, also those opened where no Context reaches (the character file functions
// take a path), and a fault or crash test runs one program at a time in its process or a child.
// The hang-up flag (platform/terminal.h) is process-wide too: SIGHUP and SIGTERM set it from a
// signal handler, which reaches no Context, and the readers beneath the line look at it before
// and after every wait so that a hang-up during a read or a started program ends the run.
struct Context {
  Line& line;
  Clock& clock;
  Launcher& launcher;
  LocalScreen& screen;
  std::filesystem::path cwd;  // the program's current directory (absolute)
  EventLog* log = nullptr;    // DWX.LOG; none in most tests
  Session session{};          // what the BBS's drop file and the command line said
};

// What sits between descriptors 0 and 1 and the line: each stage wraps the end beneath it.
struct LineStages {
  std::function<std::unique_ptr<ByteSource>(ByteSource&)> input;
  std::function<std::unique_ptr<ByteSink>(ByteSink&)> output;
};

// One line in the log, when there is one.
void LogEvent(Context& ctx, std::string_view message);

// The log goes into the game directory (a DOS path against cwd) when that is a directory, else
// into cwd.
void SetLogGameDirectory(Context& ctx, std::string_view game_path);

// The caller's user number and node, for the log's lines from now on.
void SetLogUser(Context& ctx, int user);
void SetLogNode(Context& ctx, int node);

// Runs body with a real context on descriptors 0 and 1 in the process's current directory:
// raw mode, signal handlers, the run time's reports, DWX.LOG with program as the program's name
// (DWX_LOG_LIMIT in the environment sets its size in bytes). Returns the exit code. The body
// receives the context; ProgramExit and IoError thrown by it are turned into the exit code
// (IoError is reported first). show_title_always: the local screen is the program's own terminal.
int RunWithRealContext(const char* program, const std::function<int(Context&)>& body,
                       bool show_title_always = false);

// The same with the caller's session in the context and the line through the given stages.
int RunWithRealContext(const char* program, const std::function<int(Context&)>& body,
                       const Session& session, const LineStages& stages);

// The same handling for a run on a context already bound (the tests bind their own): catches
// ProgramExit and IoError (reporting it on the line).
// With a log, the start, the end with its exit code and why, and any I/O error report go into it.
int RunGuarded(Context& ctx, const std::function<int(Context&)>& body);

}  // namespace dwx
