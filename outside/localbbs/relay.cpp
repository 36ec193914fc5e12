#include "outside/localbbs/relay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/terminal.h"

namespace dwx::localbbs {

namespace {

constexpr size_t kMaxPendingKeys = 4096;
constexpr auto kHangupGrace = std::chrono::seconds(5);

pid_t StartDoor(const RelayOptions& opt, int keys_fd, int output_fd, int close_a, int close_b) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // A relayed door must not find the BBS's terminal: the title splash would reach the caller.
  if (opt.mode == RenderMode::Relay) setsid();
  signal(SIGPIPE, SIG_DFL);
  dup2(keys_fd, 0);
  dup2(output_fd, 1);
  close(keys_fd);
  close(output_fd);
  close(close_a);
  close(close_b);
  if (chdir(opt.game_dir.c_str()) != 0) _exit(126);
  execl(opt.door.c_str(), opt.door.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// Writes everything; false when the other end is gone.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int RelayDoor(const RelayOptions& opt) {
  int keys[2], output[2];
  if (pipe2(keys, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return 1;
  InstallSignalHandlers();  // SIGPIPE ignored; SIGHUP and SIGTERM raise the hang-up flag
  const pid_t door = StartDoor(opt, keys[0], output[1], keys[1], output[0]);
  close(keys[0]);
  close(output[1]);
  if (door < 0) return 1;
  int to_door = keys[1];
  const int from_door = output[0];
  fcntl(to_door, F_SETFL, fcntl(to_door, F_GETFL) | O_NONBLOCK);
  // Also for a BBS: it runs doors on a pseudo-terminal in cooked mode, which would hold the keys
  // back until Enter, echo them and turn every line end into CR CR LF.
  EnterRawMode(0);

  RenderState render;
  render.mode = opt.mode;
  std::string pending;  // keys not yet taken by the pipe
  bool input_open = true, hung_up = false;
  std::chrono::steady_clock::time_point kill_at{};

  auto hang_up = [&] {
    if (hung_up) return;
    hung_up = true;
    input_open = false;
    kill(door, SIGHUP);
    kill_at = std::chrono::steady_clock::now() + kHangupGrace;
  };

  for (;;) {
    if (HangupRequested()) hang_up();
    if (!input_open && pending.empty() && to_door >= 0) {
      close(to_door);  // the door sees the end of its input
      to_door = -1;
    }
    pollfd fds[3] = {
        {input_open && pending.size() < kMaxPendingKeys ? 0 : -1, POLLIN, 0},
        {from_door, POLLIN, 0},
        {!pending.empty() ? to_door : -1, POLLOUT, 0},
    };
    if (poll(fds, 3, hung_up ? 100 : -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (hung_up && std::chrono::steady_clock::now() > kill_at) kill(door, SIGKILL);

    if (fds[0].revents) {
      char buf[1024];
      const ssize_t n = read(0, buf, sizeof buf);
      if (n > 0) {
        pending.append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // A terminal that went away is a hang-up; the end of relayed input lets the door
        // take what was typed ahead and then see the end.
        if (opt.mode == RenderMode::Terminal) hang_up();
        input_open = false;
      }
    }
    if (fds[2].revents) {
      const ssize_t n = write(to_door, pending.data(), pending.size());
      if (n > 0)
        pending.erase(0, static_cast<size_t>(n));
      else if (n < 0 && errno != EAGAIN && errno != EINTR)
        pending.clear();  // the door is gone
    }
    if (fds[1].revents) {
      char buf[4096];
      const ssize_t n = read(from_door, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // the door and everything it started have ended
      std::string shown;
      Render(render, std::string_view(buf, static_cast<size_t>(n)), shown);
      if (!WriteAll(1, shown)) hang_up();
    }
  }

  std::string tail;
  RenderEnd(render, tail);
  WriteAll(1, tail);
  if (to_door >= 0) close(to_door);
  close(from_door);
  int status = 0;
  while (waitpid(door, &status, 0) < 0 && errno == EINTR) {
  }
  RestoreTerminal();
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace dwx::localbbs
