#pragma once
// A private tmux server for a test that drives a program on a real terminal: one session "dwx",
// its socket in a directory of its own (so no two servers share one, and it goes with the test).

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testing/child_process.h"
#include "testing/progress.h"
#include "testing/session.h"

namespace dwx::testing {

class TmuxPane {
 public:
  TmuxPane() : socket_((dir_ / "tmux.sock").string()) {}
  ~TmuxPane() { Tmux({"kill-server"}, nullptr, Stdio::Null()); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  static bool Installed() { return testing::Installed("tmux"); }

  // A tmux command on this server, its arguments one by one: its exit status. The command
  // line of a new session is one argument, which tmux gives to the shell.
  int Run(const std::vector<std::string>& args) { return Tmux(args, nullptr); }
  // The same for a command that tells something: what it wrote.
  std::string Output(const std::vector<std::string>& args) {
    std::string out;
    Tmux(args, &out);
    return out;
  }

  std::string Screen() { return Output({"capture-pane", "-p", "-t", "dwx"}); }
  bool WaitFor(const std::string& text, int timeout_ms = 10000) {
    for (int waited = 0; waited < timeout_ms; waited += 50) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Types text as it is.
  void Type(const std::string& text) { Run({"send-keys", "-t", "dwx", "-l", text}); }
  // Presses the keys tmux names so (Enter, Up, ...).
  void Key(const std::string& name) { Run({"send-keys", "-t", "dwx", name}); }

 private:
  // Runs tmux with args in the test's directory, as the new session starts there; out gets its
  // standard output. Without out that goes nowhere: a command that starts the server leaves it
  // holding what it was given.
  int Tmux(const std::vector<std::string>& args, std::string* out, Stdio err = Stdio::Inherit()) {
    std::vector<std::string> argv = {"tmux", "-S", socket_};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess::Options options;
    options.in = Stdio::Null();
    options.out = out ? Stdio::Pipe() : Stdio::Null();
    options.err = std::move(err);
    ChildProcess tmux(argv, options);
    if (out) tmux.ReadToEnd(out, nullptr, kPatienceMs);
    return tmux.WaitFor(kPatienceMs);  // -1 when it hangs: then killed as it goes
  }

  TempDir dir_;
  std::string socket_;
};

}  // namespace dwx::testing
