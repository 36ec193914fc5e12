#include "platform/exec.h"

#include <windows.h>

#include <string>
#include <system_error>

#include "platform/child_errors.h"
#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/terminal.h"

namespace dwx {

namespace {

// One word of a command line as the run time of the started program splits it again
// (CommandLineToArgvW's rules): quoted when it holds a blank or a quote, or is empty, with the
// backslashes before a quote doubled.
void AppendWord(std::string& line, const std::string& word) {
  if (!line.empty()) line += ' ';
  if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) {
    line += word;
    return;
  }
  line += '"';
  size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, '\\');
  line += '"';
}

// The child's standard error through a pipe, read while it runs and written to the log.
class ErrorPipe {
 public:
  ErrorPipe(EventLog* log, std::string program) : lines_(log, std::move(program)) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!log || !CreatePipe(&read_, &write_, &inherit, 0)) {
      read_ = write_ = nullptr;
      return;
    }
    SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
  }
  ~ErrorPipe() {
    CloseWriteEnd();
    if (read_) CloseHandle(read_);
  }
  ErrorPipe(const ErrorPipe&) = delete;
  ErrorPipe& operator=(const ErrorPipe&) = delete;

  HANDLE write_end() const { return write_; }
  void CloseWriteEnd() {
    if (write_) CloseHandle(write_);
    write_ = nullptr;
  }
  // Takes what is there without waiting.
  void Drain() {
    if (!read_) return;
    char buf[512];
    for (;;) {
      DWORD available = 0, got = 0;
      if (!PeekNamedPipe(read_, nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
      if (!ReadFile(read_, buf, sizeof buf, &got, nullptr) || got == 0) return;
      lines_.Take(buf, got);
    }
  }

 private:
  ChildErrorLines lines_;
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

// How long a child may take to end by itself after the caller hung up (it sees the same line
// gone), before it is made to, so that the door itself still ends within a second.
constexpr DWORD kChildGraceMs = 500;

}  // namespace

// Windows has no limit on the size of the files one process makes: the started program's own
// bounds are all there is.
ChildFileSizeLimit::ChildFileSizeLimit(int64_t) {}

ChildFileSizeLimit::~ChildFileSizeLimit() = default;

bool EndedAtFileSizeLimit(int) { return false; }

int ProcessLauncher::Run(const std::filesystem::path& cwd, std::string_view program,
                         std::string_view command_line, const std::vector<std::string>& args) {
  const std::filesystem::path path = ResolveDosPath(cwd, program);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return kNotStarted;
  std::string line;
  for (const std::string& word : StartWords(program, command_line, args)) AppendWord(line, word);
  const std::string file = path.string();
  const std::string dir = cwd.string();
  ErrorPipe errors(error_log_, LastComponent(program));

  // The child gets the caller's line as it is: the standard handles and the socket, inherited.
  STARTUPINFOA start{};
  start.cb = sizeof start;
  if (errors.write_end()) {
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = errors.write_end();
    for (HANDLE h : {start.hStdInput, start.hStdOutput}) {
      if (h && h != INVALID_HANDLE_VALUE) {
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
      }
    }
  }
  PROCESS_INFORMATION child{};
  RestoreTerminal();
  if (!CreateProcessA(file.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(),
                      &start, &child)) {
    ResumeRawMode();
    return kNotStarted;
  }
  CloseHandle(child.hThread);
  errors.CloseWriteEnd();
  // Polled, so that a hang-up arriving at any moment is seen within one short wait.
  while (WaitForSingleObject(child.hProcess, 10) == WAIT_TIMEOUT) {
    errors.Drain();
    if (!HangupRequested()) continue;
    if (WaitForSingleObject(child.hProcess, kChildGraceMs) == WAIT_TIMEOUT) {
      TerminateProcess(child.hProcess, kExitHangup);
      WaitForSingleObject(child.hProcess, INFINITE);
    }
    CloseHandle(child.hProcess);
    throw ProgramExit{kExitHangup};
  }
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  errors.Drain();
  ResumeRawMode();
  return static_cast<int>(code);
}

}  // namespace dwx
