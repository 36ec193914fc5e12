#pragma once
// A BBS that hands the caller's telnet connection to the door: it listens on 127.0.0.1 on a free
// port, accepts one caller and starts the built door in a game directory with the socket, on the
// command line or in DOOR32.SYS. Every process it starts is stopped when it goes.

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "outside/localbbs/installation.h"
#include "outside/localbbs/prepare.h"
#include "testing/child_process.h"
#include "testing/session.h"

namespace dwx::telnet_test {

namespace fs = std::filesystem;

inline fs::path Built(const char* name) { return fs::path(DWX_BIN_DIR) / name; }

// A game directory as localbbs makes it for local play: the demo configuration, CHAIN.TXT for
// caller 1, the help texts and the programs under their DOS names.
inline void PrepareGame(const fs::path& game) {
  localbbs::PrepareGameDir(game, localbbs::FindInstallation(Built("localbbs"), DWX_HELP_DIR));
}

// How the BBS tells the door where the caller is.
enum class Handoff { kSocketOption, kDoor32 };
inline void PrintTo(Handoff h, std::ostream* os) {
  *os << (h == Handoff::kSocketOption ? "--socket" : "DOOR32.SYS");
}

// DOOR32.SYS as a telnet BBS writes it: comm type 2 and the socket in line 2.
inline std::string Door32Text(const std::string& handle, int user = 7) {
  return "2\r\n" + handle + "\r\n115200\r\nTest BBS 1.0\r\n" + std::to_string(user) +
         "\r\nJane Caller\r\nCALAMITY\r\n20\r\n60\r\n1\r\n1\r\n";
}

class Bbs {
 public:
  Bbs() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      close(listener_);
      listener_ = -1;
      return;
    }
    port_ = ntohs(a.sin_port);
  }
  ~Bbs() {
    door_.Stop();  // the door and whatever it started
    if (listener_ >= 0) close(listener_);
  }
  Bbs(const Bbs&) = delete;
  Bbs& operator=(const Bbs&) = delete;

  int port() const { return port_; }

  // Waits for the caller (up to 10 s), then starts the door in game on the caller's socket, with
  // extra arguments after the ones that name the socket. False when nobody called.
  bool AnswerCall(const fs::path& game, Handoff how, const std::vector<std::string>& extra = {}) {
    pollfd p{listener_, POLLIN, 0};
    if (listener_ < 0 || poll(&p, 1, 10000) != 1) return false;
    const int caller = accept(listener_, nullptr, nullptr);  // inherited by the door, as a BBS does
    if (caller < 0) return false;
    std::vector<std::string> args = {"dwxdoor"};
    if (how == Handoff::kSocketOption) {
      args.insert(args.end(), {"--socket", std::to_string(caller)});
    } else {
      testing::WriteFile(game / "DOOR32.SYS", Door32Text(std::to_string(caller)));
      args.insert(args.end(), {"-D", (game / "DOOR32.SYS").string()});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    testing::ChildProcess::Options options;
    options.program = Built("dwxdoor");
    options.dir = game;
    options.group = testing::ChildProcess::Group::kSession;  // no terminal: the title goes nowhere
    options.in = testing::Stdio::Null();
    options.out = testing::Stdio::File(game / "door-stdout.txt", O_WRONLY | O_CREAT | O_TRUNC);
    options.err = testing::Stdio::Child(1);
    door_ = testing::ChildProcess(args, options);
    close(caller);  // the door holds the line now; the caller sees it close when the door ends
    return door_.started();
  }

  // The door's exit code once it has ended, or -1 when it is still running after timeout_ms.
  int WaitForDoor(int timeout_ms = 15000) {
    const int code = door_.WaitFor(timeout_ms);
    if (code >= 0) door_.Stop();  // nothing it started may stay behind
    return code;
  }

 private:
  int listener_ = -1;
  int port_ = 0;
  testing::ChildProcess door_;
};

}  // namespace dwx::telnet_test
