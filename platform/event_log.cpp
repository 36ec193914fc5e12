#include "platform/event_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/clock.h"
#include "platform/lock_map.h"
#include "platform/lock_wait.h"
#include "platform/show_controls.h"

namespace dwx {

namespace {

constexpr size_t kMessageCap = 1000;  // a longer message is cut, so one line stays one write
constexpr size_t kHeldCap = 64;       // lines kept while the directory is not known yet

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Renames the log the descriptor has open to the old log's name, unless another process did
// that first. The rename happens under an exclusive lock on the file being renamed, after
// checking that the name still belongs to it, so two processes never rotate one log twice.
// True when the name no longer belongs to the open file (so the caller opens it again).
bool Rotate(int fd, const std::filesystem::path& path, size_t adding, int64_t limit) {
  const bool locked = TakeLock(locks::kLogRotationTimeoutMs, [fd](bool wait) {
                        return flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
                      }) == 0;
  struct stat open_file {
  }, named{};
  bool moved =
      fstat(fd, &open_file) != 0 || lstat(path.c_str(), &named) != 0 || !SameFile(open_file, named);
  if (!moved && locked && open_file.st_size + static_cast<int64_t>(adding) > limit) {
    std::filesystem::path old = path;
    old += ".1";
    moved = rename(path.c_str(), old.c_str()) == 0;
  }
  if (locked) flock(fd, LOCK_UN);
  return moved;
}

}  // namespace

bool AppendLogLine(const std::filesystem::path& path, std::string_view line,
                   int64_t limit) noexcept {
  const int saved_errno = errno;
  bool written = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Non-blocking, so that a named pipe in the log's place is no reason to wait. A link is
    // never followed, and only a regular file is written: whatever else has the log's name (a
    // link to another file, a device, a pipe) is left alone.
    const int fd =
        open(path.c_str(),
             O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd < 0) break;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      break;
    }
    if (st.st_size > 0 && st.st_size + static_cast<int64_t>(line.size()) > limit && attempt < 2 &&
        Rotate(fd, path, line.size(), limit)) {
      close(fd);
      continue;
    }
    ssize_t n;
    do {
      n = write(fd, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
    written = n == static_cast<ssize_t>(line.size());
    close(fd);
    break;
  }
  errno = saved_errno;
  return written;
}

namespace {
EventLog* g_run_log = nullptr;
}  // namespace

EventLog* RunLog() { return g_run_log; }

RunLogBinding::RunLogBinding(EventLog* log) : previous_(g_run_log) { g_run_log = log; }

RunLogBinding::~RunLogBinding() { g_run_log = previous_; }

EventLog::EventLog(Clock& clock, std::string program, long pid, std::filesystem::path fallback_dir,
                   int64_t limit)
    : clock_(clock),
      program_(std::move(program)),
      pid_(pid),
      fallback_(std::move(fallback_dir)),
      limit_(limit) {}

std::string EventLog::Line(std::string_view message) const {
  const LocalDateTime t = clock_.LocalNow();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", t.year, t.month, t.day,
                t.hours, t.minutes, t.seconds);
  std::string line = stamp + program_ + "[" + std::to_string(pid_) + "]";
  if (node_) line += " node " + std::to_string(*node_);
  if (user_) line += " user " + std::to_string(*user_);
  line += ": ";
  if (message.size() > kMessageCap) message = message.substr(0, kMessageCap);
  line += ShowControls(message);
  line += '\n';
  return line;
}

void EventLog::Append(const std::string& line) noexcept {
  try {
    AppendLogLine(*dir_ / kLogName, line, limit_);
  } catch (...) {
  }
}

void EventLog::Write(std::string_view message) noexcept {
  try {
    std::string line = Line(message);
    if (dir_) {
      Append(line);
    } else if (held_.size() < kHeldCap) {
      held_.push_back(std::move(line));
    }
  } catch (...) {
  }
}

void EventLog::SetDirectory(const std::filesystem::path& dir) noexcept {
  try {
    dir_ = dir;
    for (const std::string& line : held_) Append(line);
    held_.clear();
  } catch (...) {
  }
}

void EventLog::Finish() noexcept {
  if (!dir_) SetDirectory(fallback_);
}

}  // namespace dwx
