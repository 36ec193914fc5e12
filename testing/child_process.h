#pragma once
// A child process for tests and benchmarks: a function or a program started in a child, perhaps
// in a process group or session of its own, with the standard descriptors it is given; waited
// for with a timeout, and killed (with its group) and reaped when the object goes, also when an
// assertion ends a test early.
//
// Between fork and exec (or the function) the child makes only async-signal-safe calls, so a test
// with threads may start children. A function child runs whatever the function does: the program
// in-process, as a node of a test does.

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dwx::testing {

// A status from waitpid as an exit code: the program's own, or 128 and the signal that ended it.
int DecodeStatus(int status);

// The program name as found in a directory of PATH, executable; empty when no directory holds it.
std::filesystem::path FindOnPath(const std::string& name);
inline bool Installed(const std::string& program) { return !FindOnPath(program).empty(); }

// What the system tells of a process: its state ('S' asleep, 'R' running, ...; 0 when it is
// gone), and the name of the program it runs as exec gave it ("" when it is gone).
char ProcessState(pid_t pid);
std::string ProcessName(pid_t pid);

// Where one of the child's standard descriptors comes from.
class Stdio {
 public:
  static Stdio Inherit() { return Stdio(Kind::kInherit); }  // the test's own
  static Stdio Null() { return Stdio(Kind::kNull); }        // /dev/null, read and write
  static Stdio Pipe() { return Stdio(Kind::kPipe); }        // a pipe to or from the test
  // A descriptor of the test's; the test keeps it and closes it.
  static Stdio Fd(int fd) {
    Stdio s(Kind::kFd);
    s.fd_ = fd;
    return s;
  }
  // The child's own descriptor fd as it was set up before (0 before 1 before 2): Child(1) for
  // standard error is 2>&1.
  static Stdio Child(int fd) {
    Stdio s(Kind::kChild);
    s.fd_ = fd;
    return s;
  }
  // path opened by the child with flags (a terminal's name without O_NOCTTY becomes the
  // controlling terminal of a child in a session of its own).
  static Stdio File(std::filesystem::path path, int flags, int mode = 0644) {
    Stdio s(Kind::kFile);
    s.path_ = std::move(path);
    s.flags_ = flags;
    s.mode_ = mode;
    return s;
  }

 private:
  friend class ChildProcess;
  enum class Kind { kInherit, kNull, kPipe, kFd, kChild, kFile };
  explicit Stdio(Kind kind) : kind_(kind) {}
  Kind kind_;
  int fd_ = -1;
  std::filesystem::path path_;
  int flags_ = 0;
  int mode_ = 0;
};

struct ChildOptions {
  enum class Group {
    kInherit,  // the test's process group: killing it kills the child alone
    kOwn,      // a process group of its own, killed as a whole
    kSession,  // a session of its own: its own group, and no controlling terminal
  };
  std::filesystem::path program;  // the program to run; empty: argv[0]
  std::filesystem::path dir;      // the child's current directory; empty: the test's
  Group group = Group::kInherit;
  Stdio in = Stdio::Inherit(), out = Stdio::Inherit(), err = Stdio::Inherit();
  std::vector<std::string> env;  // "NAME=value" for a program, over the test's environment
  // Called in the child just before exec or the function: async-signal-safe calls only.
  std::function<void()> in_child;
};

// While one lives, this process reaps the orphans of the groups it starts (a server's session
// children, the programs they run), so that stopping a group leaves nothing behind.
// qemu-user has no subreaper: Active() is false there, and the orphans go to process 1.
class Reaper {
 public:
  Reaper();
  ~Reaper();
  bool Active() const { return active_; }
  Reaper(const Reaper&) = delete;
  Reaper& operator=(const Reaper&) = delete;

 private:
  bool active_;
};

class ChildProcess {
 public:
  using Options = ChildOptions;
  using Group = ChildOptions::Group;

  // Runs argv in the child: options.program, or else argv[0] (a bare name is found on PATH).
  // A directory it cannot enter or a file it cannot open ends it with 126, a program it cannot
  // start with 127. Files are opened before the child enters its directory.
  ChildProcess(const std::vector<std::string>& argv, Options options = {});
  // Runs fn in the child, whose return value is the exit code (125 when it throws).
  ChildProcess(const std::function<int()>& fn, Options options = {});
  ChildProcess() = default;  // no child
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The test's ends of the pipes (-1 where the descriptor is no pipe).
  int in() const { return in_; }
  int out() const { return out_; }
  int err() const { return err_; }

  // Writes all of bytes to the child's standard input; false when it cannot take them.
  bool Write(std::string_view bytes);
  // Closes the test's end of the standard input pipe: the child reads the end of input.
  void CloseInput();
  // Closes the test's ends of the output pipes: the child's writes fail from now on.
  void CloseOutputs();
  // Appends what the output pipe fd (out() or err()) has to into, waiting up to timeout_ms (-1:
  // for ever) for something. False when nothing came: the time is up, or the pipe is closed (then
  // *closed).
  static bool ReadSome(int fd, std::string& into, int timeout_ms, bool* closed = nullptr);
  // Reads standard output and error (those that are pipes) into out and err until both are
  // closed (true) or timeout_ms has passed (false).
  bool ReadToEnd(std::string* out, std::string* err, int timeout_ms);

  // Still running (an ended child is reaped here).
  bool Running();
  // Waits for the end: the exit code as DecodeStatus gives it.
  int Wait();
  // Waits up to timeout_ms: the exit code, or -1 while it still runs (it is left running).
  int WaitFor(int timeout_ms);
  // Kills the child (its whole group, when it has one of its own), reaps it, and reaps what of
  // its group has become this process's (see Reaper); the pipes stay open for what is left in
  // them. The exit code: its own when it had ended, 128 + SIGKILL when it was killed; -1 when
  // there was no child.
  int Stop();
  // Sends sig to the child alone.
  void Signal(int sig);
  // The status waitpid gave once the child has ended (see DecodeStatus).
  int status() const { return status_; }
  bool ended() const { return ended_; }
  // What it used (its peak memory, say), once it has ended.
  const rusage& usage() const { return usage_; }

 private:
  void Start(const std::vector<std::string>* argv, const std::function<int()>* fn,
             const Options& options);
  void Reaped(int status);
  void CloseAll();

  pid_t pid_ = -1;
  bool own_group_ = false;
  bool ended_ = false;
  bool stopped_ = false;
  int status_ = 0;
  rusage usage_{};
  int in_ = -1, out_ = -1, err_ = -1;
};

}  // namespace dwx::testing
