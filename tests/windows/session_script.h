#pragma once
// A caller's session for the test BBSes (session_bbs): what the caller types and when, and what
// the door must have written before the caller goes on. One step a line:
//   ahead KEYS   typed before the door starts
//   send KEYS    typed all at once
//   type KEYS    typed one key at a time, kTypePauseMs apart
//   pause MS     nothing for MS milliseconds
//   wait TEXT    until the door has written TEXT (after what the last wait found)
//   hangup       the caller hangs up: the line is closed, and the rest is not played
// KEYS and TEXT are the rest of the line after one blank, with \r, \n, \0, \e, \\ and \xHH for
// those bytes. Blank lines and lines that start with # are left out. Without hangup the caller
// stays on the line until the door ends by itself.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dwx::session_test {

constexpr int kTypePauseMs = 150;
constexpr int kWaitMs = 30000;  // the longest a wait or the door's end may take

struct Step {
  enum class Kind { kAhead, kSend, kType, kPause, kWait, kHangup };
  Kind kind;
  std::string text;
  int ms = 0;
};

// The steps of script, or nothing with *error naming the line that does not read.
std::optional<std::vector<Step>> ParseScript(std::string_view script, std::string* error);

// Everything the door wrote to the caller so far, added by a thread that reads the line.
class Transcript {
 public:
  void Add(const char* data, size_t size);
  void End();  // the door's end of the line is closed
  // Waits up to timeout_ms for the door's end of the line to close.
  bool WaitForEnd(int timeout_ms);
  // Waits up to timeout_ms for text after what the last wait found.
  bool WaitFor(std::string_view text, int timeout_ms);
  std::string Bytes();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string bytes_;
  size_t searched_from_ = 0;
  bool ended_ = false;
};

// The caller's end of the line.
class CallerLine {
 public:
  virtual ~CallerLine() = default;
  virtual bool Send(std::string_view keys) = 0;  // false when the line is gone
  virtual void HangUp() = 0;
};

// The keys the script types before the door starts.
std::string KeysAhead(const std::vector<Step>& steps);

// Plays the steps after the door has started. False with *error when a wait was not met or the
// line went away before the caller was done.
bool Play(const std::vector<Step>& steps, CallerLine& line, Transcript& transcript,
          std::string* error);

// What session_bbs was asked: `session_bbs pipes|socket SCRIPT OUTPUT DOOR [WORD...]`, in the
// game directory. The door starts there as `DOOR WORD... -D CHAIN.TXT` on pipes, or with
// `-D DOOR32.SYS` on the socket that DOOR32.SYS names (`wine DWXDOOR.EXE` runs the Windows door
// under Wine).
struct Request {
  bool socket = false;
  std::vector<Step> steps;
  std::string output;
  std::vector<std::string> door;  // the program and its words
};
std::optional<Request> ReadRequest(int argc, char** argv);

// DOOR32.SYS for a telnet caller on socket handle.
std::string Door32Text(const std::string& handle);

// Writes what the door wrote to the request's output and its exit code (-1: it did not end and
// was stopped) on standard output; the session's exit code: 0 when it played through and the
// door ended, 1 when not (told on standard error).
int Finish(const Request& request, Transcript& transcript, bool played, const std::string& error,
           int door_code);

}  // namespace dwx::session_test
