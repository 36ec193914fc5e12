#include "platform/event_log.h"

#include <cerrno>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/file_names.h"
#include "platform/show_controls.h"
#include "platform/usage.h"
#include "platform/write_access.h"

namespace dwx {

namespace {

constexpr size_t kMessageCap = 1000;  // a longer message is cut, so one line stays one write
constexpr size_t kHeldCap = 64;       // lines kept while the directory is not known yet

EventLog* g_run_log = nullptr;

}  // namespace

EventLog* RunLog() { return g_run_log; }

// Bindings nest: each puts back the log it found, so they must end in the reverse order of their
// making.
RunLogBinding::RunLogBinding(EventLog* log) : previous_(g_run_log) { g_run_log = log; }

RunLogBinding::~RunLogBinding() { g_run_log = previous_; }

int64_t ConfiguredLogLimit() {
  const char* text = std::getenv("DWX_LOG_LIMIT");
  if (!text || !*text) return kDefaultLogLimit;
  int64_t value = 0;
  for (const char* p = text; *p; ++p) {
    // Checking the value before it grows keeps the next step far below the int64_t range. A sign,
    // a blank or a suffix such as "64K" gives the default.
    if (*p < '0' || *p > '9' || value > (int64_t{1} << 40)) return kDefaultLogLimit;
    value = value * 10 + (*p - '0');
  }
  return value > 0 ? value : kDefaultLogLimit;
}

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
  // The cut comes before ShowControls, so the shown text may be longer than the cap.
  if (message.size() > kMessageCap) message = message.substr(0, kMessageCap);
  line += ShowControls(message);
  line += '\n';
  return line;
}

void EventLog::Append(const std::string& line) noexcept {
  try {
    const std::filesystem::path path = *dir_ / names::kLog;
    if (AppendLogLine(path, line, limit_) || told_ || !tell_problems_) return;
    told_ = true;
    const int saved_errno = errno;
    const WriteTarget log[] = {{path, FileKind::kLog}};
    std::string why;
    if (std::optional<std::string> kind = KindProblem(path, FileKind::kLog, FileUse::kWrite)) {
      why = "cannot write " + path.string() + ": " + *kind;
    } else if (std::optional<std::string> access = FirstUnwritable(log)) {
      why = *access;
    } else {
      why = "cannot write " + path.string() + " (is the disk full?)";
    }
    if (why.ends_with('.')) why.pop_back();
    WriteStandard(2, program_ + ": " + ShowControls(why) + "; this run is not logged.\n");
    errno = saved_errno;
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
    // A held line that cannot be written is dropped, not kept for another try.
    for (const std::string& line : held_) Append(line);
    held_.clear();
  } catch (...) {
  }
}

void EventLog::Finish() noexcept {
  if (!dir_) SetDirectory(fallback_);
}

}  // namespace dwx
