#include "testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern char** environ;

namespace dwx::testing {

std::filesystem::path FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    const std::string candidate = (dir.empty() ? "." : std::string(dir)) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
  }
  return {};
}

char ProcessState(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char stat[512] = {};
  const ssize_t n = ::read(fd, stat, sizeof stat - 1);
  ::close(fd);
  if (n <= 0) return 0;
  const char* after_name = std::strrchr(stat, ')');  // the name may hold blanks and brackets
  return after_name && after_name + 2 < stat + n ? after_name[2] : 0;
}

std::string ProcessName(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/comm";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char comm[64] = {};
  const ssize_t n = ::read(fd, comm, sizeof comm - 1);
  ::close(fd);
  std::string name(comm, n > 0 ? static_cast<size_t>(n) : 0);
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// An exit code of 3 gives 3, an end by SIGKILL (9) gives 137. kLost is neither an exit nor a
// signal, so it comes out as -1.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

namespace {

constexpr int kLost = -1;  // the status of a child that waitpid no longer knows

void PauseMs(long ms) {
  // tv_nsec must stay below one second: 1500 ms is split into 1 s and 500,000,000 ns.
  timespec t{ms / 1000, (ms % 1000) * 1'000'000L};
  nanosleep(&t, nullptr);
}

// A signal handled during the wait only restarts it. Any other error, such as a child already
// reaped elsewhere, gives kLost, so that callers do not wait for ever.
int ReapBlocking(pid_t pid, rusage& usage) {
  int status = 0;
  for (;;) {
    const pid_t r = ::wait4(pid, &status, 0, &usage);
    if (r == pid) return status;
    if (r < 0 && errno != EINTR) return kLost;
  }
}

// One standard descriptor of the child, worked out before fork.
struct Plan {
  bool set = false;            // the child's descriptor is changed
  int from = -1;               // a descriptor to take (a pipe's end, the test's, the child's own)
  const char* path = nullptr;  // or a file to open
  int flags = 0, mode = 0;
  int parent_end = -1;  // a pipe's other end, the test's
};

}  // namespace

// Descendants that lose their parent are then handed to this process, which lets the waitpid loop
// in Stop collect them.
Reaper::Reaper() : active_(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0) {}
Reaper::~Reaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }

ChildProcess::ChildProcess(const std::vector<std::string>& argv, Options options) {
  Start(&argv, nullptr, options);
}

ChildProcess::ChildProcess(const std::function<int()>& fn, Options options) {
  Start(nullptr, &fn, options);
}

void ChildProcess::Start(const std::vector<std::string>* argv, const std::function<int()>* fn,
                         const Options& options) {
  // Everything the child needs is made here: after fork it only calls the system.
  std::vector<char*> args;
  std::vector<std::string> env_strings;
  std::vector<char*> envp;
  if (argv) {
    for (const std::string& a : *argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (!options.env.empty()) {
      for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        bool replaced = false;
        for (const std::string& set : options.env)
          replaced = replaced || entry.substr(0, entry.find('=') + 1) ==
                                     std::string_view(set).substr(0, set.find('=') + 1);
        if (!replaced) env_strings.emplace_back(entry);
      }
      env_strings.insert(env_strings.end(), options.env.begin(), options.env.end());
      for (std::string& e : env_strings) envp.push_back(e.data());
      envp.push_back(nullptr);
    }
  }
  std::string program =
      options.program.empty() && argv && !argv->empty() ? (*argv)[0] : options.program.string();
  if (!program.empty() && program.find('/') == std::string::npos) {
    const std::filesystem::path found = FindOnPath(program);
    if (!found.empty()) program = found.string();
  }
  const std::string dir = options.dir.string();
  const std::string paths[3] = {options.in.path_.string(), options.out.path_.string(),
                                options.err.path_.string()};
  const Stdio* stdio[3] = {&options.in, &options.out, &options.err};
  Plan plans[3];
  for (int i = 0; i < 3; ++i) {
    const Stdio& s = *stdio[i];
    Plan& p = plans[i];
    switch (s.kind_) {
      case Stdio::Kind::kInherit:
        break;
      case Stdio::Kind::kNull:
        p = {true, -1, "/dev/null", O_RDWR, 0, -1};
        break;
      case Stdio::Kind::kFile:
        p = {true, -1, paths[i].c_str(), s.flags_, s.mode_, -1};
        break;
      case Stdio::Kind::kFd:
      case Stdio::Kind::kChild:
        p = {true, s.fd_, nullptr, 0, 0, -1};
        break;
      case Stdio::Kind::kPipe: {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
          for (Plan& q : plans) {
            if (q.parent_end >= 0) ::close(q.parent_end);
            if (q.parent_end >= 0 && q.from >= 0) ::close(q.from);
          }
          return;
        }
        const bool to_child = i == 0;
        p = {true, ends[to_child ? 0 : 1], nullptr, 0, 0, ends[to_child ? 1 : 0]};
        break;
      }
    }
  }

  pid_ = ::fork();
  if (pid_ == 0) {
    if (options.group == Group::kSession) ::setsid();
    if (options.group == Group::kOwn) ::setpgid(0, 0);
    for (int i = 0; i < 3; ++i) {
      const Plan& p = plans[i];
      if (!p.set) continue;
      int from = p.from;
      if (p.path) {
        from = ::open(p.path, p.flags, p.mode);
        if (from < 0) ::_exit(126);
      }
      if (from == i) {
        ::fcntl(i, F_SETFD, 0);  // a pipe's end that already has the number: kept over exec
      } else if (::dup2(from, i) < 0) {
        ::_exit(126);
      }
      if (p.path && from != i) ::close(from);
    }
    // The pipes' ends: only the numbers 0 to 2 stay (for a function child, which keeps
    // everything else it inherits).
    for (const Plan& p : plans) {
      if (p.parent_end < 0) continue;
      if (p.parent_end > 2) ::close(p.parent_end);
      if (p.from > 2) ::close(p.from);
    }
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
    if (options.in_child) options.in_child();
    if (argv) {
      if (envp.empty()) {
        ::execv(program.c_str(), args.data());
      } else {
        ::execve(program.c_str(), args.data(), envp.data());
      }
      ::_exit(127);
    }
    int code = 125;
    try {
      code = (*fn)();
    } catch (...) {
    }
    ::_exit(code);
  }
  if (pid_ > 0 && options.group == Group::kOwn) ::setpgid(pid_, pid_);  // before any kill
  own_group_ = options.group != Group::kInherit;
  for (int i = 0; i < 3; ++i) {
    const Plan& p = plans[i];
    if (p.parent_end < 0) continue;
    ::close(p.from);
    if (pid_ <= 0) {
      ::close(p.parent_end);
      continue;
    }
    (i == 0 ? in_ : i == 1 ? out_ : err_) = p.parent_end;
  }
  if (in_ >= 0) ::signal(SIGPIPE, SIG_IGN);  // a child that is gone fails the write instead
}

ChildProcess::~ChildProcess() {
  Stop();
  CloseAll();
}

// The members' initial values describe no child, so the assignment finds nothing to stop or close.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this == &other) return *this;
  // The child held so far is killed and its pipes closed before its members are overwritten.
  Stop();
  CloseAll();
  pid_ = other.pid_;
  own_group_ = other.own_group_;
  ended_ = other.ended_;
  stopped_ = other.stopped_;
  status_ = other.status_;
  usage_ = other.usage_;
  in_ = other.in_;
  out_ = other.out_;
  err_ = other.err_;
  // Leaves the source without a child, so that its destructor neither kills this one nor closes
  // its pipes.
  other.pid_ = -1;
  other.in_ = other.out_ = other.err_ = -1;
  return *this;
}

// Blocks while the pipe is full, and goes on after a partial write with the bytes left. Empty
// input succeeds even without a pipe.
bool ChildProcess::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (in_ < 0) return false;
    const ssize_t n = ::write(in_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void ChildProcess::CloseInput() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

void ChildProcess::CloseOutputs() {
  for (int* fd : {&out_, &err_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

bool ChildProcess::ReadSome(int fd, std::string& into, int timeout_ms, bool* closed) {
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  int ready;
  while ((ready = ::poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
  }
  if (ready <= 0) return false;
  char buf[4096];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  if (n > 0) {
    into.append(buf, static_cast<size_t>(n));
    return true;
  }
  // *closed is only ever set to true, so the caller clears it beforehand. The descriptor itself
  // stays open.
  if (closed && (n == 0 || (errno != EINTR && errno != EAGAIN))) *closed = true;
  return false;
}

// Both pipes are polled together, so a child filling one is not stuck while the other is read.
// Bytes for a null string are read and dropped.
bool ChildProcess::ReadToEnd(std::string* out, std::string* err, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  std::string* into[2] = {out, err};
  int* ends[2] = {&out_, &err_};
  for (;;) {
    int open_ends = 0;
    for (const pollfd& p : fds) open_ends += p.fd >= 0;
    if (open_ends == 0) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    // A timeout or a signal goes back to the top, where the time left is worked out again.
    if (::poll(fds, 2, static_cast<int>(left)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        if (into[i]) into[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so a finished pipe drops out of the wait and of the
        // count above.
        fds[i].fd = -1;
        *ends[i] = -1;
      }
    }
  }
}

// Once reaped, the process number may be given to another process, so ended_ must be set before
// anything could signal it again.
void ChildProcess::Reaped(int status) {
  ended_ = true;
  status_ = status;
}

bool ChildProcess::Running() {
  if (pid_ <= 0 || ended_) return false;
  int status = 0;
  const pid_t r = ::wait4(pid_, &status, WNOHANG, &usage_);
  // With WNOHANG, 0 means that the child exists but has not ended.
  if (r == 0 || (r < 0 && errno == EINTR)) return true;
  Reaped(r == pid_ ? status : kLost);
  return false;
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  if (!ended_) Reaped(ReapBlocking(pid_, usage_));
  return DecodeStatus(status_);
}

int ChildProcess::WaitFor(int timeout_ms) {
  if (pid_ <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // wait4 takes no time limit, hence the polling every 5 ms. The child is checked before the
  // clock, so a timeout of 0 still notices one that has ended.
  while (Running()) {
    if (std::chrono::steady_clock::now() >= end) return -1;
    PauseMs(5);
  }
  return DecodeStatus(status_);
}

int ChildProcess::Stop() {
  if (pid_ <= 0) return -1;
  // The killing is done once; later calls only return the status already recorded.
  if (!stopped_) {
    stopped_ = true;
    // The group too: what the child started, and a child that has not yet made its group.
    if (own_group_) ::kill(-pid_, SIGKILL);
    if (!ended_) {
      ::kill(pid_, SIGKILL);
      Reaped(ReapBlocking(pid_, usage_));
    }
    if (own_group_) {
      int status = 0;
      // Takes every member of the group that is a child of this process, and ends when waitpid
      // finds none left.
      while (::waitpid(-pid_, &status, 0) > 0 || errno == EINTR) {
      }
    }
  }
  return DecodeStatus(status_);
}

void ChildProcess::Signal(int sig) {
  // The check on pid_ matters: kill with -1 would signal every process this one may signal.
  if (pid_ > 0 && !ended_) ::kill(pid_, sig);
}

void ChildProcess::CloseAll() {
  for (int* fd : {&in_, &out_, &err_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

}  // namespace dwx::testing
