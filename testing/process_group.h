#pragma once
// Support for tests and benchmarks that run real servers on loopback: a process group that is
// killed with everything it started when it goes, and free ports.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/child_process.h"

namespace dwx::testing {

inline void PauseMs(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1'000'000L};
  nanosleep(&t, nullptr);
}

// A loopback port nobody listens on now.
inline int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  ::close(fd);
  return port;
}

// Something listens on the port of the IPv4 address host (the loopback address by default).
inline bool Accepts(int port, uint32_t host = INADDR_LOOPBACK) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(host);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// argv run in dir in a process group of its own, input from /dev/null, output appended to out.
// The group is killed, and reaped, when the object goes: also when a test fails.
class ProcessGroup {
 public:
  ProcessGroup(const std::vector<std::string>& argv, const std::filesystem::path& dir,
               const std::filesystem::path& out)
      : child_(argv, Options(dir, out)) {}

  // The leader still runs.
  bool Running() { return child_.Running(); }

  // Waits for the leader at most timeout_ms, then stops the group. The leader's exit code
  // (128 + 9 when it had to be killed).
  int Wait(int timeout_ms) {
    child_.WaitFor(timeout_ms);
    return child_.Stop();
  }

  // Kills the whole group and reaps it.
  void Stop() { child_.Stop(); }

 private:
  static ChildProcess::Options Options(const std::filesystem::path& dir,
                                       const std::filesystem::path& out) {
    ChildProcess::Options options;
    options.dir = dir;
    options.group = ChildProcess::Group::kOwn;
    options.in = Stdio::Null();
    options.out = Stdio::File(out, O_WRONLY | O_CREAT | O_APPEND);
    options.err = Stdio::Child(1);
    return options;
  }
  ChildProcess child_;
};

}  // namespace dwx::testing
