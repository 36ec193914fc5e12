#pragma once
// The callers' programs: Debian's telnet client on a terminal under tmux, and socat on pipes as a
// raw client that sees every byte. Both are stopped when they go.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "testing/tmux_pane.h"

namespace dwx::telnet_test {

inline bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// telnet 127.0.0.1 PORT in an 80x25 tmux pane on a tmux server of its own.
class TelnetUnderTmux {
 public:
  explicit TelnetUnderTmux(int port) {
    started_ = pane_.Run("new-session -d -s dwx -x 80 -y 25 'telnet 127.0.0.1 " +
                         std::to_string(port) + "; sleep 60'") == 0;
  }

  bool started() const { return started_; }
  std::string Screen() { return pane_.Screen(); }
  bool WaitFor(const std::string& text, int timeout_ms = 10000) {
    return pane_.WaitFor(text, timeout_ms);
  }
  void Type(const std::string& text) { pane_.Keys("-l '" + text + "'"); }
  void Enter() { pane_.Keys("Enter"); }

 private:
  testing::TmuxPane pane_;
  bool started_ = false;
};

// socat STDIO TCP:127.0.0.1:PORT on pipes: the test is the caller's terminal, byte for byte.
class RawClient {
 public:
  explicit RawClient(int port) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    const std::string target = "TCP:127.0.0.1:" + std::to_string(port);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      execlp("socat", "socat", "-t", "5", "STDIO", target.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    signal(SIGPIPE, SIG_IGN);
  }
  ~RawClient() {
    CloseInput();
    if (from_ >= 0) close(from_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool started() const { return pid_ > 0; }
  void Send(std::string_view bytes) {
    while (!bytes.empty() && to_ >= 0) {
      const ssize_t n = write(to_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }
  // Half-way close: socat ends its side of the connection.
  void CloseInput() {
    if (to_ >= 0) close(to_);
    to_ = -1;
  }
  // Reads until the bytes received hold text (true), or the time is up or the line closes.
  bool ReadUntil(std::string_view text, int timeout_ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (received.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
    return true;
  }
  // Reads until the connection closes (true) or the time is up.
  bool ReadToEnd(int timeout_ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      if (!ReadSome(static_cast<int>(left.count()))) return closed_;
    }
  }
  std::string received;

 private:
  bool ReadSome(int timeout_ms) {
    pollfd p{from_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[4096];
    const ssize_t n = read(from_, buf, sizeof buf);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    received.append(buf, static_cast<size_t>(n));
    return true;
  }
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  bool closed_ = false;
};

}  // namespace dwx::telnet_test
