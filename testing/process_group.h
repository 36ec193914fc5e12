#pragma once
// Support for tests and benchmarks that run real servers on loopback: a process group that is
// killed with everything it started when it goes, and free ports.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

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

// While one lives, this process reaps the orphans of the groups it starts (a server's session
// children, the programs they run), so that stopping a group leaves nothing behind.
// qemu-user has no subreaper: Active() is false there, and the orphans go to process 1.
class Reaper {
 public:
  Reaper() : active_(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0) {}
  ~Reaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
  bool Active() const { return active_; }
  Reaper(const Reaper&) = delete;
  Reaper& operator=(const Reaper&) = delete;

 private:
  bool active_;
};

// argv run in dir in a process group of its own, input from /dev/null, output appended to out.
// The group is killed, and reaped, when the object goes: also when a test fails.
class ProcessGroup {
 public:
  ProcessGroup(const std::vector<std::string>& argv, const std::filesystem::path& dir,
               const std::filesystem::path& out) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      const int in = ::open("/dev/null", O_RDONLY);
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      ::dup2(in, 0);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::setpgid(pid_, pid_);
  }
  ~ProcessGroup() { Stop(); }
  ProcessGroup(const ProcessGroup&) = delete;
  ProcessGroup& operator=(const ProcessGroup&) = delete;

  // The leader still runs.
  bool Running() {
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    reaped_ = true;
    return false;
  }

  // Waits for the leader at most timeout_ms, then stops the group. The leader's exit code
  // (128 + 9 when it had to be killed).
  int Wait(int timeout_ms) {
    for (int waited = 0; Running() && waited < timeout_ms; waited += 5) PauseMs(5);
    Stop();
    return code_;
  }

  // Kills the whole group and reaps it.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    int status = 0;
    if (!reaped_ && ::waitpid(pid_, &status, 0) == pid_) code_ = 128 + SIGKILL;
    while (::waitpid(-pid_, &status, 0) > 0 || errno == EINTR) {
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int code_ = -1;
};

}  // namespace dwx::testing
