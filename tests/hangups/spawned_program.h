#pragma once
// A built program started in a directory on pipes or on a pseudo-terminal, for hang-up tests.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/child_process.h"
#include "testing/progress.h"
#include "testing/session.h"

namespace dwx::hangup_test {

using testing::ProcessName;
using testing::ProcessState;

// Waits until pid sleeps in the system and quiet() (which waits a moment for more output) says
// nothing more came: true, or false when the time is up or the process is gone.
inline bool WaitUntilAsleep(pid_t pid, int timeout_ms, const std::function<bool()>& quiet_moment) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    const bool wrote = quiet_moment();
    const char state = ProcessState(pid);
    if (state == 0) return false;
    if (!wrote && state == 'S') return true;
    if (!wrote) usleep(1000);
  }
  return false;
}

class SpawnedProgram {
 public:
  enum class Input { Pipe, Terminal, Directory };  // Directory: reads fail with EISDIR

  // terminal: the pseudo-terminal's settings when the program starts (else the system's own).
  SpawnedProgram(const std::filesystem::path& program, const std::filesystem::path& dir,
                 Input input, std::vector<std::string> args = {}, const termios* terminal = nullptr)
      : input_(input), dir_(dir) {
    testing::ChildProcess::Options options;
    options.dir = dir;
    options.group = testing::ChildProcess::Group::kSession;
    options.env = {"TERM=xterm"};
    if (input == Input::Terminal) {
      master_ = posix_openpt(O_RDWR | O_NOCTTY);
      if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
      const std::string slave_name = ptsname(master_);
      slave_ = open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      fcntl(master_, F_SETFD, FD_CLOEXEC);
      winsize ws{25, 80, 0, 0};
      ioctl(slave_, TIOCSWINSZ, &ws);
      if (terminal) tcsetattr(slave_, TCSANOW, terminal);
      tcgetattr(slave_, &found_);
      options.in = testing::Stdio::File(slave_name, O_RDWR);  // becomes the controlling terminal
      options.out = testing::Stdio::Child(0);
    } else {
      options.in = input == Input::Directory ? testing::Stdio::File(dir, O_RDONLY | O_DIRECTORY)
                                             : testing::Stdio::Pipe();
      options.out = testing::Stdio::Pipe();
    }
    args.insert(args.begin(), program.string());
    child_ = testing::ChildProcess(args, options);
    if (input == Input::Terminal) {
      to_ = from_ = master_;
    } else {
      to_ = child_.in();
      from_ = child_.out();
    }
    signal(SIGPIPE, SIG_IGN);
  }

  ~SpawnedProgram() {
    child_.Stop();
    if (input_ == Input::Terminal && master_ >= 0 && from_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  pid_t pid() const { return child_.pid(); }

  void Type(std::string_view keys) {
    if (input_ == Input::Terminal) {
      while (!keys.empty() && to_ >= 0) {
        const ssize_t n = write(to_, keys.data(), keys.size());
        if (n <= 0) return;
        keys.remove_prefix(static_cast<size_t>(n));
      }
    } else {
      child_.Write(keys);
    }
  }

  // Ends the program's input: the pipe's write end, or the terminal's master side.
  void CloseInput() {
    if (input_ == Input::Terminal) {
      close(slave_);
      slave_ = -1;
      close(master_);
      from_ = -1;
    } else {
      child_.CloseInput();
    }
    to_ = -1;
  }

  // Reads output until it holds text after what was seen before (true), or the time is up.
  bool ReadUntil(std::string_view text, int timeout_ms = 10000) {
    const auto end = Now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      const size_t at = output.find(text, seen_);
      if (at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Now()).count();
      if (left <= 0 || !ReadSome(static_cast<int>(left))) return false;
    }
  }

  // Waits until the program has written a line to DWX.LOG that holds text (true), or the time is
  // up. Its "start" comes once its signal handlers are in place.
  bool WaitForLog(std::string_view text, int timeout_ms = testing::kPatienceMs) {
    const std::string mark = "[" + std::to_string(pid()) + "]";
    for (const auto end = Now() + std::chrono::milliseconds(timeout_ms); Now() < end;) {
      const std::string log = ReadLog();
      for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        const size_t line_end = log.find('\n', at);
        if (line_end == std::string::npos) break;
        if (log.substr(at, line_end - at).find(text) != std::string::npos) return true;
      }
      if (!ReadSome(10)) usleep(10 * 1000);
    }
    return false;
  }

  // Waits until the program is waiting (true): asleep in the system with nothing more written for
  // a moment, as at a prompt, or the time is up. Reads output meanwhile.
  bool WaitUntilWaiting() { return WaitUntilWaiting(pid()); }
  // The same for a process this one started (its output comes through this one's).
  bool WaitUntilWaiting(pid_t process) {
    return WaitUntilAsleep(process, testing::kPatienceMs, [this] { return ReadSome(20); });
  }

  // Waits up to timeout_ms for the end, reading output meanwhile. The exit code (128 + the
  // signal when killed by one), or -1 when it still runs.
  int WaitForEnd(int timeout_ms) {
    const auto end = Now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      if (!child_.Running()) {
        while (ReadSome(0)) {
        }
        return child_.Wait();
      }
      if (Now() >= end) return -1;
      if (!ReadSome(5)) usleep(5000);
    }
  }

  // Reads as a BBS's pump that stops the moment the program has exited does (WWIV's): every
  // pause_ms it looks whether the program still runs, and only then reads what is there; what
  // the program left unread at its end is lost. The exit code, or -1 after timeout_ms.
  int PumpUntilExit(int timeout_ms, int pause_ms = 50) {
    const auto end = Now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      usleep(static_cast<useconds_t>(pause_ms) * 1000);
      if (!child_.Running()) return child_.Wait();
      if (Now() >= end) return -1;
      while (ReadSome(0)) {
      }
    }
  }

  // Waits up to timeout_ms for the end without reading a byte more: the exit code, or -1.
  int WaitWithoutReading(int timeout_ms) { return child_.WaitFor(timeout_ms); }

  // The terminal's settings now and as they were before the program started.
  termios TerminalNow() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  const termios& TerminalFound() const { return found_; }

  std::string output;

 private:
  static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
  bool ReadSome(int timeout_ms) {
    return testing::ChildProcess::ReadSome(from_, output, timeout_ms);
  }

  std::string ReadLog() const {
    std::error_code ec;
    return std::filesystem::exists(dir_ / "DWX.LOG", ec) ? testing::ReadFile(dir_ / "DWX.LOG") : "";
  }

  Input input_;
  std::filesystem::path dir_;
  testing::ChildProcess child_;
  int to_ = -1, from_ = -1, master_ = -1, slave_ = -1;
  termios found_{};
  size_t seen_ = 0;
};

// The children of a running process.
inline std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  const std::string path =
      "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  FILE* f = fopen(path.c_str(), "r");
  if (!f) return children;
  int child = 0;
  while (fscanf(f, "%d", &child) == 1) children.push_back(child);
  fclose(f);
  return children;
}

}  // namespace dwx::hangup_test
