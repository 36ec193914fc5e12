/*
 * Wraps another launcher with a log line before the start and one after the end, passing the exit
 * code through unchanged.
 */
#include "platform/exec.h"

#include "platform/event_log.h"
#include "platform/exit.h"

namespace dwx {

int LoggingLauncher::Run(const std::filesystem::path& cwd, std::string_view program,
                         std::string_view command_line, const std::vector<std::string>& args) {
  const std::string name(program);
  std::string words(command_line);
  for (const std::string& a : args) words += (words.empty() ? "" : " ") + a;
  log_.Write("starting " + name + (words.empty() ? "" : " ") + words);
  int code = kNotStarted;
  try {
    code = inner_.Run(cwd, program, command_line, args);
  } catch (const ProgramExit&) {
    // A hang-up during the child leaves by exception, so its end is logged here before the run
    // unwinds further.
    log_.Write(name + " stopped: the caller hung up");
    throw;
  }
  log_.Write(code == kNotStarted ? name + " could not be started"
                                 : name + " ended, exit code " + std::to_string(code));
  return code;
}

}  // namespace dwx
