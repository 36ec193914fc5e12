#pragma once
// DWX.LOG: one line for each thing a program did, for the sysop to read. Every line is appended
// with one write to a file opened for appending, so lines from many nodes never interleave.
// Writing the log never fails as far as the program can tell: a log that cannot be written is
// skipped, its reason told once on standard error (which the BBS logs), and nothing here throws
// or changes errno. Only what the log's kind may be is written (platform/file_kinds.h): a link,
// a second name of another file, a device or a pipe with the log's name counts as a log that
// cannot be written, which dwxcheck reports too.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dwx {

class Clock;

constexpr int64_t kDefaultLogLimit = 1 << 20;  // bytes; a longer log becomes DWX.LOG.1

// The limit DWX_LOG_LIMIT sets (bytes before the log becomes DWX.LOG.1), or the default.
int64_t ConfiguredLogLimit();

class EventLog {
 public:
  // fallback_dir: where the log goes when the program never learns its game directory.
  EventLog(Clock& clock, std::string program, long pid, std::filesystem::path fallback_dir,
           int64_t limit = kDefaultLogLimit);
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // The directory DWX.LOG is in. Lines written before it is known are held and go there now.
  void SetDirectory(const std::filesystem::path& dir) noexcept;
  void SetNode(int node) noexcept { node_ = node; }
  void SetUser(int user) noexcept { user_ = user; }

  // One line: time stamp, program[pid], node and user where known, the message with its control
  // characters shown (ShowControls), so a line stays one line of valid UTF-8. Code page 437 text
  // in a message is converted first (Cp437ToUtf8).
  void Write(std::string_view message) noexcept;

  // Held lines go to the fallback directory when no other was set.
  void Finish() noexcept;

  // Whether a log that cannot be written is told on standard error (the default): not where
  // standard error is the caller's line too.
  void TellProblems(bool tell) noexcept { tell_problems_ = tell; }

  std::optional<std::filesystem::path> directory() const { return dir_; }

 private:
  std::string Line(std::string_view message) const;
  void Append(const std::string& line) noexcept;

  Clock& clock_;
  std::string program_;
  long pid_;
  std::filesystem::path fallback_;
  int64_t limit_;
  std::optional<std::filesystem::path> dir_;
  std::vector<std::string> held_;
  std::optional<int> node_, user_;
  bool tell_problems_ = true;
  bool told_ = false;
};

// The log of the program run in progress, for code that has no Context at hand (the character
// file's repairs); nullptr when the run has none. RunGuarded binds it for the run's duration.
EventLog* RunLog();
class RunLogBinding {
 public:
  explicit RunLogBinding(EventLog* log);
  ~RunLogBinding();
  RunLogBinding(const RunLogBinding&) = delete;
  RunLogBinding& operator=(const RunLogBinding&) = delete;

 private:
  EventLog* previous_;
};

// Appends line to the log file at path with one write, first renaming a file that would grow
// past limit bytes to path + ".1" (replacing the old one). Safe when several processes do it at
// once. False when nothing could be written.
bool AppendLogLine(const std::filesystem::path& path, std::string_view line,
                   int64_t limit) noexcept;

}  // namespace dwx
