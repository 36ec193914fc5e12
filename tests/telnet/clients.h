#pragma once
// The callers' programs: Debian's telnet client on a terminal under tmux, and socat on pipes as a
// raw client that sees every byte. Both are stopped when they go.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "testing/child_process.h"
#include "testing/tmux_pane.h"

namespace dwx::telnet_test {

// telnet 127.0.0.1 PORT in an 80x25 tmux pane on a tmux server of its own.
class TelnetUnderTmux {
 public:
  explicit TelnetUnderTmux(int port) {
    started_ = pane_.Run({"new-session", "-d", "-s", "dwx", "-x", "80", "-y", "25",
                          "telnet 127.0.0.1 " + std::to_string(port) + "; sleep 60"}) == 0;
  }

  bool started() const { return started_; }
  std::string Screen() { return pane_.Screen(); }
  bool WaitFor(const std::string& text, int timeout_ms = 10000) {
    return pane_.WaitFor(text, timeout_ms);
  }
  void Type(const std::string& text) { pane_.Type(text); }
  void Enter() { pane_.Key("Enter"); }

 private:
  testing::TmuxPane pane_;
  bool started_ = false;
};

// socat STDIO TCP:127.0.0.1:PORT on pipes: the test is the caller's terminal, byte for byte.
class RawClient {
 public:
  explicit RawClient(int port) {
    testing::ChildProcess::Options options;
    options.in = options.out = testing::Stdio::Pipe();
    socat_ = testing::ChildProcess(
        {"socat", "-t", "5", "STDIO", "TCP:127.0.0.1:" + std::to_string(port)}, options);
  }

  bool started() const { return socat_.started(); }
  void Send(std::string_view bytes) { socat_.Write(bytes); }
  // Half-way close: socat ends its side of the connection.
  void CloseInput() { socat_.CloseInput(); }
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
    return testing::ChildProcess::ReadSome(socat_.out(), received, timeout_ms, &closed_);
  }
  testing::ChildProcess socat_;
  bool closed_ = false;
};

}  // namespace dwx::telnet_test
