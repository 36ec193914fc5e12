// A Windows BBS for the door's tests: it starts the door as a BBS does and plays a caller's
// session on the line (see session_script.h). On pipes: anonymous pipes from CreatePipe as the
// door's standard input and output (standard error with them), inherited through CreateProcess.
// On a socket: a TCP connection it accepts on 127.0.0.1 from its own caller, made inheritable
// and named in DOOR32.SYS with comm type 2, the door's standard input NUL and its output into
// door-stdout.txt. The door runs in a job, so that nothing it started outlives the session.
#include <winsock2.h>
// winsock2.h before windows.h
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "tests/windows/session_script.h"

namespace dwx::session_test {

namespace {

class PipeLine : public CallerLine {
 public:
  explicit PipeLine(HANDLE keys) : keys_(keys) {}
  ~PipeLine() override { HangUp(); }
  bool Send(std::string_view keys) override {
    while (!keys.empty()) {
      DWORD wrote = 0;
      if (!keys_ ||
          !WriteFile(keys_, keys.data(), static_cast<DWORD>(keys.size()), &wrote, nullptr)) {
        return false;
      }
      keys.remove_prefix(wrote);
    }
    return true;
  }
  void HangUp() override {
    if (keys_) CloseHandle(keys_);
    keys_ = nullptr;
  }

 private:
  HANDLE keys_;
};

class SocketLine : public CallerLine {
 public:
  explicit SocketLine(SOCKET s) : s_(s) {}
  bool Send(std::string_view keys) override {
    while (!keys.empty()) {
      const int n = send(s_, keys.data(), static_cast<int>(keys.size()), 0);
      if (n <= 0) return false;
      keys.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  // The caller's side closes; what the door still writes is read to its end.
  void HangUp() override { shutdown(s_, SD_SEND); }

 private:
  SOCKET s_;
};

void NotInherited(HANDLE h) { SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0); }

// The door in a job of its own that ends everything in it when the job's handle closes.
class Door {
 public:
  Door() : job_(CreateJobObjectW(nullptr, nullptr)) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job_) {
      SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
  }
  ~Door() {
    Stop();
    if (job_) CloseHandle(job_);
    if (process_) CloseHandle(process_);
  }
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  bool Start(const std::vector<std::string>& words, const std::string& drop_file, HANDLE in,
             HANDLE out) {
    std::string line;
    for (const std::string& word : words) line += "\"" + word + "\" ";
    line += "-D " + drop_file;
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in;
    start.hStdOutput = out;
    start.hStdError = out;
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        nullptr, &start, &child)) {
      std::fprintf(stderr, "session_bbs: cannot start %s (error %lu)\n", line.c_str(),
                   GetLastError());
      return false;
    }
    if (job_) AssignProcessToJobObject(job_, child.hProcess);
    ResumeThread(child.hThread);
    CloseHandle(child.hThread);
    process_ = child.hProcess;
    return true;
  }

  // The door's exit code once it has ended within timeout_ms; -1 when it had to be stopped.
  int WaitForEnd(int timeout_ms) {
    if (WaitForSingleObject(process_, static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0) {
      Stop();
      return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return static_cast<int>(code);
  }

  void Stop() {
    if (job_) TerminateJobObject(job_, 255);
    if (process_) TerminateProcess(process_, 255);
  }

 private:
  HANDLE job_;
  HANDLE process_ = nullptr;
};

int RunOnPipes(const Request& request) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in_read, in_write, out_read, out_write;
  if (!CreatePipe(&in_read, &in_write, &inherit, 0) ||
      !CreatePipe(&out_read, &out_write, &inherit, 0)) {
    std::fprintf(stderr, "session_bbs: no pipes (error %lu)\n", GetLastError());
    return 1;
  }
  NotInherited(in_write);
  NotInherited(out_read);
  PipeLine line(in_write);
  line.Send(KeysAhead(request.steps));
  Transcript transcript;
  Door door;
  const bool started = door.Start(request.door, "CHAIN.TXT", in_read, out_write);
  CloseHandle(in_read);
  CloseHandle(out_write);
  if (!started) return 1;
  std::thread reader([&] {
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(out_read, buf, sizeof buf, &got, nullptr) && got > 0) transcript.Add(buf, got);
    transcript.End();
  });
  std::string error;
  const bool played = Play(request.steps, line, transcript, &error);
  if (!played) line.HangUp();
  const int code = door.WaitForEnd(kWaitMs);
  line.HangUp();
  if (!transcript.WaitForEnd(kWaitMs)) door.Stop();
  reader.join();
  CloseHandle(out_read);
  return Finish(request, transcript, played, error, code);
}

int RunOnSocket(const Request& request) {
  WSADATA wsa{};
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 1;
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  const SOCKET caller = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET || caller == INVALID_SOCKET ||
      bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::fprintf(stderr, "session_bbs: no connection (error %d)\n", WSAGetLastError());
    return 1;
  }
  const SOCKET answered = accept(listener, nullptr, nullptr);
  if (answered == INVALID_SOCKET) return 1;
  NotInherited(reinterpret_cast<HANDLE>(listener));
  NotInherited(reinterpret_cast<HANDLE>(caller));
  SetHandleInformation(reinterpret_cast<HANDLE>(answered), HANDLE_FLAG_INHERIT,
                       HANDLE_FLAG_INHERIT);
  std::ofstream("DOOR32.SYS", std::ios::binary)
      << Door32Text(std::to_string(static_cast<unsigned long long>(answered)));

  SocketLine line(caller);
  line.Send(KeysAhead(request.steps));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE nul = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
  const HANDLE out = CreateFileA("door-stdout.txt", GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                 CREATE_ALWAYS, 0, nullptr);
  Transcript transcript;
  Door door;
  const bool started = door.Start(request.door, "DOOR32.SYS", nul, out);
  CloseHandle(nul);
  CloseHandle(out);
  closesocket(answered);  // the door holds the line now; the caller sees it close when it ends
  closesocket(listener);
  if (!started) return 1;
  std::thread reader([&] {
    char buf[4096];
    int n = 0;
    while ((n = recv(caller, buf, sizeof buf, 0)) > 0) transcript.Add(buf, static_cast<size_t>(n));
    transcript.End();
  });
  std::string error;
  const bool played = Play(request.steps, line, transcript, &error);
  if (!played) line.HangUp();
  const int code = door.WaitForEnd(kWaitMs);
  line.HangUp();
  if (!transcript.WaitForEnd(kWaitMs)) door.Stop();
  shutdown(caller, SD_BOTH);
  reader.join();
  closesocket(caller);
  return Finish(request, transcript, played, error, code);
}

}  // namespace

}  // namespace dwx::session_test

int main(int argc, char** argv) {
  using namespace dwx::session_test;
  _setmode(_fileno(stdout), _O_BINARY);  // its line as the Linux one writes it
  const std::optional<Request> request = ReadRequest(argc, argv);
  if (!request) return 2;
  return request->socket ? RunOnSocket(*request) : RunOnPipes(*request);
}
