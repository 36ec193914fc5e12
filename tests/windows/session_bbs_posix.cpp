// The Linux half of the Windows BBS of the door's tests (session_bbs_win32.cpp): the same session
// on the Linux door, whose bytes and exit code the Windows door must give. On pipes: the door's
// standard input and output (standard error with them). On a socket: a TCP connection accepted
// on 127.0.0.1 from its own caller and named in DOOR32.SYS, the door's standard input
// /dev/null and its output into door-stdout.txt.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "testing/child_process.h"
#include "tests/windows/session_script.h"

namespace dwx::session_test {

namespace {

using testing::ChildProcess;
using testing::Stdio;

class PipeLine : public CallerLine {
 public:
  explicit PipeLine(int keys) : keys_(keys) {}
  ~PipeLine() override { HangUp(); }
  bool Send(std::string_view keys) override {
    while (!keys.empty()) {
      const ssize_t n = keys_ >= 0 ? ::write(keys_, keys.data(), keys.size()) : -1;
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      keys.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  void HangUp() override {
    if (keys_ >= 0) ::close(keys_);
    keys_ = -1;
  }

 private:
  int keys_;
};

class SocketLine : public CallerLine {
 public:
  explicit SocketLine(int s) : s_(s) {}
  bool Send(std::string_view keys) override {
    while (!keys.empty()) {
      const ssize_t n = ::send(s_, keys.data(), keys.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      keys.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  // The caller's side closes; what the door still writes is read to its end.
  void HangUp() override { ::shutdown(s_, SHUT_WR); }

 private:
  int s_;
};

std::vector<std::string> DoorWords(const Request& request, const char* drop_file) {
  std::vector<std::string> words = request.door;
  words.insert(words.end(), {"-D", drop_file});
  return words;
}

// The door's exit code once it has ended within kWaitMs; -1 when it had to be stopped.
int WaitForDoor(ChildProcess& door) {
  const int code = door.WaitFor(kWaitMs);
  door.Stop();  // nothing it started may stay behind
  return code;
}

void ReadToEnd(int fd, Transcript& transcript) {
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    transcript.Add(buf, static_cast<size_t>(n));
  }
  transcript.End();
}

int RunOnPipes(const Request& request) {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return 1;
  PipeLine line(in[1]);
  line.Send(KeysAhead(request.steps));
  ChildProcess::Options options;
  options.group = ChildProcess::Group::kOwn;
  options.in = Stdio::Fd(in[0]);
  options.out = Stdio::Fd(out[1]);
  options.err = Stdio::Child(1);
  ChildProcess door(DoorWords(request, "CHAIN.TXT"), options);
  ::close(in[0]);
  ::close(out[1]);
  if (!door.started()) return 1;
  Transcript transcript;
  std::thread reader([&] { ReadToEnd(out[0], transcript); });
  std::string error;
  const bool played = Play(request.steps, line, transcript, &error);
  if (!played) line.HangUp();
  const int code = WaitForDoor(door);
  line.HangUp();
  reader.join();  // everything in its group is gone: the pipe is closed
  ::close(out[0]);
  return Finish(request, transcript, played, error, code);
}

int RunOnSocket(const Request& request) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener < 0 || caller < 0 ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      ::connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::perror("session_bbs: no connection");
    return 1;
  }
  const int answered = ::accept(listener, nullptr, nullptr);  // inherited by the door
  if (answered < 0) return 1;
  std::ofstream("DOOR32.SYS", std::ios::binary) << Door32Text(std::to_string(answered));
  SocketLine line(caller);
  line.Send(KeysAhead(request.steps));
  ChildProcess::Options options;
  options.group = ChildProcess::Group::kSession;  // no terminal: the title goes nowhere
  options.in = Stdio::Null();
  options.out = Stdio::File("door-stdout.txt", O_WRONLY | O_CREAT | O_TRUNC);
  options.err = Stdio::Child(1);
  ChildProcess door(DoorWords(request, "DOOR32.SYS"), options);
  ::close(answered);  // the door holds the line now; the caller sees it close when it ends
  ::close(listener);
  if (!door.started()) return 1;
  Transcript transcript;
  std::thread reader([&] { ReadToEnd(caller, transcript); });
  std::string error;
  const bool played = Play(request.steps, line, transcript, &error);
  if (!played) line.HangUp();
  const int code = WaitForDoor(door);
  line.HangUp();
  transcript.WaitForEnd(kWaitMs);
  ::shutdown(caller, SHUT_RDWR);
  reader.join();
  ::close(caller);
  return Finish(request, transcript, played, error, code);
}

}  // namespace

}  // namespace dwx::session_test

int main(int argc, char** argv) {
  using namespace dwx::session_test;
  std::signal(SIGPIPE, SIG_IGN);  // a door gone too soon is told, not a broken pipe's death
  const std::optional<Request> request = ReadRequest(argc, argv);
  if (!request) return 2;
  return request->socket ? RunOnSocket(*request) : RunOnPipes(*request);
}
