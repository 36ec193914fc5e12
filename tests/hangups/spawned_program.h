#pragma once
// A built program started in a directory on pipes or on a pseudo-terminal, for hang-up tests.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dwx::hangup_test {

class SpawnedProgram {
 public:
  enum class Input { Pipe, Terminal, Directory };  // Directory: reads fail with EISDIR

  // terminal: the pseudo-terminal's settings when the program starts (else the system's own).
  SpawnedProgram(const std::filesystem::path& program, const std::filesystem::path& dir,
                 Input input, std::vector<std::string> args = {}, const termios* terminal = nullptr)
      : input_(input) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    std::string slave_name;
    if (input == Input::Terminal) {
      master_ = posix_openpt(O_RDWR | O_NOCTTY);
      if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
      slave_name = ptsname(master_);
      slave_ = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
      winsize ws{25, 80, 0, 0};
      ioctl(slave_, TIOCSWINSZ, &ws);
      if (terminal) tcsetattr(slave_, TCSANOW, terminal);
      tcgetattr(slave_, &found_);
    } else if (pipe(in) != 0 || pipe(out) != 0) {
      return;
    }
    std::vector<char*> argv;
    std::string name = program.string();
    argv.push_back(name.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      if (input == Input::Terminal) {
        const int tty = open(slave_name.c_str(), O_RDWR);  // becomes the controlling terminal
        dup2(tty, 0);
        dup2(tty, 1);
        close(tty);
        close(master_);
        close(slave_);
      } else {
        if (input == Input::Directory) {
          dup2(open(dir.c_str(), O_RDONLY | O_DIRECTORY), 0);
        } else {
          dup2(in[0], 0);
        }
        dup2(out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
      }
      setenv("TERM", "xterm", 1);
      if (chdir(dir.c_str()) != 0) _exit(126);
      execv(name.c_str(), argv.data());
      _exit(127);
    }
    if (input == Input::Terminal) {
      to_ = from_ = master_;
    } else {
      close(in[0]);
      close(out[1]);
      to_ = in[1];
      from_ = out[0];
    }
    signal(SIGPIPE, SIG_IGN);
  }

  ~SpawnedProgram() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (input_ != Input::Terminal && to_ >= 0) close(to_);
    if (from_ >= 0) close(from_);
    if (slave_ >= 0) close(slave_);
  }
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  pid_t pid() const { return pid_; }

  void Type(std::string_view keys) {
    while (!keys.empty()) {
      const ssize_t n = write(to_, keys.data(), keys.size());
      if (n <= 0) return;
      keys.remove_prefix(static_cast<size_t>(n));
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
      close(to_);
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

  // Waits up to timeout_ms for the end, reading output meanwhile. The exit code (128 + the
  // signal when killed by one), or -1 when it still runs.
  int WaitForEnd(int timeout_ms) {
    const auto end = Now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        while (ReadSome(0)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (Now() >= end) return -1;
      if (!ReadSome(5)) usleep(5000);
    }
  }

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
    if (from_ < 0) return false;
    pollfd p{from_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0 || !(p.revents & POLLIN)) return false;
    char buf[4096];
    const ssize_t n = read(from_, buf, sizeof buf);
    if (n <= 0) return false;
    output.append(buf, static_cast<size_t>(n));
    return true;
  }

  Input input_;
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1, master_ = -1, slave_ = -1;
  termios found_{};
  bool ended_ = false;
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
