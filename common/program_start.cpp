/*
 * Turns a command line into a session and runs the program on it, or ends early with a refusal,
 * the help or the version. Refusals share one path, which writes the message to the caller's
 * socket if one is known, then to the standard streams, and returns kExitUsage.
 */
#include "common/program_start.h"

#include <string>
#include <variant>
#include <vector>

#include "common/command_line.h"
#include "common/line_stages.h"
#include "platform/exit.h"
#include "platform/telnet.h"
#include "platform/terminal_kind.h"
#include "platform/usage.h"

namespace dwx {

namespace {

// The refusal for the caller on a telnet socket, when the command line named one.
void TellCallerOnSocket(int fd, const std::string& line) {
  if (!IsSocket(fd)) return;
  const std::string wire = TelnetProtocol::Escape(line + "\r\n");
  // A failed write to the socket must not stop the refusal: Refuse still writes the standard
  // streams and returns its exit code.
  try {
    SocketSink(fd, 5000).Write(wire.data(), wire.size());
  } catch (const ProgramExit&) {
  } catch (const IoError&) {
  }
}

// with_usage: an unknown option, for which standard error gets the options too.
int Refuse(const char* program, const std::string& message, int caller_socket = -1,
           bool with_usage = false) {
  const std::string line = std::string(program) + ": " + message;
  if (caller_socket >= 0) TellCallerOnSocket(caller_socket, line);
  WriteStandard(1, line + "\r\n");
  if (!OutputAndErrorShared())
    WriteStandard(2, line + "\n");  // a terminal shared by both shows it once
  if (with_usage) WriteStandard(2, UsageText(program));
  return kExitUsage;
}

}  // namespace

int RunCallerProgram(int argc, char** argv, const char* program, int (*body)(Context&)) {
  // Skips the program name; with argc 0 both ends are argv and the list is empty.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  if (args.empty()) return RunWithRealContext(program, body);
  auto parsed = ParseCommandLine(args);
  if (const std::string* refusal = std::get_if<std::string>(&parsed))
    return Refuse(program, *refusal, -1, refusal->starts_with("unknown option"));
  const CommandLine& cl = std::get<CommandLine>(parsed);
  if (cl.help) return AnswerHelp(UsageText(program));
  if (cl.version) return AnswerVersion(program);
  std::error_code ec;
  // With ec a failure gives an empty path instead of an exception.
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  Session session;
  // Only the session is built inside the try, so a SessionError thrown by the body is not taken
  // for a refusal.
  try {
    session = SessionFromCommandLine(cl, cwd);
  } catch (const SessionError& e) {
    return Refuse(program, e.message, cl.socket.value_or(-1));
  }
  return RunWithRealContext(program, body, session, StagesFor(session));
}

}  // namespace dwx
