#include "platform/exec.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/child_errors.h"
#include "platform/dosname.h"
#include "platform/event_log.h"
#include "platform/exit.h"
#include "platform/terminal.h"

namespace dwx {

namespace {

void PauseMs(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1'000'000L};
  nanosleep(&t, nullptr);
}

// Reaps the child; true when it ended by itself, false when it was still running. status gets
// its exit code (128 and the signal after a signal), or stays as it was when there is none.
bool Reaped(pid_t pid, int* code = nullptr) {
  int status = 0;
  pid_t r = waitpid(pid, &status, WNOHANG);
  if (r == pid && code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r == pid || (r < 0 && errno == ECHILD);
}

int64_t g_child_file_size_limit = -1;  // none

// The child's standard error, read while it runs and written to the log line by line. A line
// left without its end when the child is gone is written too.
class ErrorLines {
 public:
  ErrorLines(EventLog* log, std::string program) : lines_(log, std::move(program)) {
    if (log && pipe2(fds_, O_CLOEXEC) == 0) {
      fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    } else {
      fds_[0] = fds_[1] = -1;
    }
  }
  ~ErrorLines() {
    CloseWriteEnd();
    if (fds_[0] >= 0) close(fds_[0]);
  }
  ErrorLines(const ErrorLines&) = delete;
  ErrorLines& operator=(const ErrorLines&) = delete;

  // In the child: standard error into the pipe.
  void BindInChild() const {
    if (fds_[1] >= 0) dup2(fds_[1], 2);
  }
  void CloseWriteEnd() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  // Waits up to ms for the child to write and takes what it wrote; a sleep without a pipe.
  void Wait(int ms) {
    if (fds_[0] < 0) return PauseMs(ms);
    pollfd p{fds_[0], POLLIN, 0};
    if (poll(&p, 1, ms) > 0) Drain();
  }
  // Takes what is there without waiting, up to the end of the pipe or an empty pipe.
  void Drain() {
    if (fds_[0] < 0) return;
    char buf[512];
    for (;;) {
      const ssize_t n = read(fds_[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      lines_.Take(buf, static_cast<size_t>(n));
    }
  }

 private:
  ChildErrorLines lines_;  // destroyed after the pipe: a line left without its end comes last
  int fds_[2] = {-1, -1};
};

// How long a child may take to end after the hang-up is passed on, so that the door itself still
// ends within a second.
constexpr int kChildGraceMs = 500;

// The caller hung up while a child ran: the child is asked to end, then made to.
[[noreturn]] void EndChildAfterHangup(pid_t pid) {
  kill(pid, SIGHUP);
  for (int waited = 0; waited < kChildGraceMs; waited += 20) {
    if (Reaped(pid)) throw ProgramExit{kExitHangup};
    PauseMs(20);
  }
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  throw ProgramExit{kExitHangup};
}

}  // namespace

ChildFileSizeLimit::ChildFileSizeLimit(int64_t bytes) { g_child_file_size_limit = bytes; }

ChildFileSizeLimit::~ChildFileSizeLimit() { g_child_file_size_limit = -1; }

bool EndedAtFileSizeLimit(int exit_code) { return exit_code == 128 + SIGXFSZ; }

int ProcessLauncher::Run(const std::filesystem::path& cwd, std::string_view program,
                         std::string_view command_line, const std::vector<std::string>& args) {
  std::filesystem::path path = ResolveDosPath(cwd, program);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kNotStarted;

  // Everything the child needs is prepared before the fork.
  std::vector<std::string> words = StartWords(program, command_line, args);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::string dir = cwd.string();
  std::string file = path.string();
  const int64_t file_size_limit = g_child_file_size_limit;
  ErrorLines errors(error_log_, LastComponent(program));

  RestoreTerminal();
  pid_t pid = fork();
  if (pid < 0) {
    ResumeRawMode();
    return kNotStarted;
  }
  if (pid == 0) {
    errors.BindInChild();
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (file_size_limit >= 0) {  // soft and hard, so the child cannot raise it
      rlimit limit{};
      if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
      const auto bytes = static_cast<rlim_t>(file_size_limit);
      if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > bytes) limit.rlim_max = bytes;
      limit.rlim_cur = limit.rlim_max;
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(file.c_str(), argv.data());
    _exit(127);
  }
  errors.CloseWriteEnd();
  // Polled, so that a hang-up arriving at any moment is seen within one short pause.
  int code = kNotStarted;
  while (!Reaped(pid, &code)) {
    if (HangupRequested()) EndChildAfterHangup(pid);
    errors.Wait(10);
  }
  // What is left in the pipe; a program the child left running keeps its end open, so nothing
  // waits for it.
  errors.Drain();
  ResumeRawMode();
  return code;
}

}  // namespace dwx
