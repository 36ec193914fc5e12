#pragma once
// A private tmux server for a test that drives a program on a real terminal: one session "dwx",
// its socket in a directory of its own (so no two servers share one, and it goes with the test).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "testing/session.h"

namespace dwx::testing {

class TmuxPane {
 public:
  TmuxPane() : socket_((dir_ / "tmux.sock").string()) {}
  ~TmuxPane() { Run("kill-server 2>/dev/null"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  static bool Installed() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

  // A tmux command line on this server; its exit status.
  int Run(const std::string& args) {
    return std::system(("tmux -S '" + socket_ + "' " + args).c_str());
  }

  std::string Screen() {
    std::string out;
    if (FILE* p = popen(("tmux -S '" + socket_ + "' capture-pane -p -t dwx").c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      pclose(p);
    }
    return out;
  }
  bool WaitFor(const std::string& text, int timeout_ms = 10000) {
    for (int waited = 0; waited < timeout_ms; waited += 50) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // tmux send-keys arguments: key names, or "-l text" for text as it is.
  void Keys(const std::string& keys) { Run("send-keys -t dwx " + keys); }

 private:
  TempDir dir_;
  std::string socket_;
};

}  // namespace dwx::testing
