#include "platform/piped_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace dwx {

PipedProgram::~PipedProgram() {
  if (pid_ > 0) {
    Kill();
    Wait();
  }
  CloseInput();
  if (output_ >= 0) close(output_);
}

bool PipedProgram::Start(const std::filesystem::path& program, const std::filesystem::path& dir,
                         bool own_session) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (pipe2(out, O_CLOEXEC) != 0) {
    const int err = errno;
    close(in[0]);
    close(in[1]);
    errno = err;
    return false;
  }
  const std::string file = program.string();
  const std::string where = dir.string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (own_session) setsid();
    signal(SIGPIPE, SIG_DFL);
    dup2(in[0], 0);
    dup2(out[1], 1);
    if (chdir(where.c_str()) != 0) _exit(126);
    execl(file.c_str(), file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const int err = errno;
  close(in[0]);
  close(out[1]);
  if (pid < 0) {
    close(in[1]);
    close(out[0]);
    errno = err;
    return false;
  }
  pid_ = pid;
  input_ = in[1];
  output_ = out[0];
  fcntl(input_, F_SETFL, fcntl(input_, F_GETFL) | O_NONBLOCK);
  return true;
}

void PipedProgram::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

void PipedProgram::Hangup() {
  if (pid_ > 0) kill(static_cast<pid_t>(pid_), SIGHUP);
}

void PipedProgram::Kill() {
  if (pid_ > 0) kill(static_cast<pid_t>(pid_), SIGKILL);
}

int PipedProgram::Wait() {
  CloseInput();
  if (output_ >= 0) close(output_);
  output_ = -1;
  int status = 0;
  while (waitpid(static_cast<pid_t>(pid_), &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int WaitForDescriptors(std::span<DescriptorWait> waits, int timeout_ms) {
  std::vector<pollfd> fds;
  fds.reserve(waits.size());
  for (const DescriptorWait& w : waits) {
    fds.push_back({w.fd, static_cast<short>(w.write ? POLLOUT : POLLIN), 0});
  }
  const int n = poll(fds.data(), fds.size(), timeout_ms < 0 ? -1 : timeout_ms);
  for (size_t i = 0; i < waits.size(); ++i) waits[i].ready = n > 0 && fds[i].revents != 0;
  return n;
}

}  // namespace dwx
