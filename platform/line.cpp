#include "platform/line.h"

#include <algorithm>
#include <climits>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/scan_codes.h"

namespace dwx {

namespace {

constexpr int kEscFollowMs = 50;      // how long ESC waits for the rest of a key's sequence
constexpr size_t kMaxSequence = 16;   // longer sequences are not keys; they are dropped
constexpr size_t kAutoFlush = 16384;  // the output buffer never grows past this
constexpr int64_t kIdleSliceMs = 1000;

// The scan code of ESC [ final or ESC O final, or 0.
int FinalByteScanCode(int final_byte) {
  for (const auto& k : scan::kFinalByteKeys) {
    if (k.final_byte == final_byte) return k.scan;
  }
  return 0;
}

// The DOS scan code of a CSI sequence ESC [ params final, or 0 when it is no key we know.
int CsiScanCode(const std::string& params, int final_byte) {
  if (final_byte != '~') return FinalByteScanCode(final_byte);
  int n = 0;
  size_t i = 0;
  for (; i < params.size() && params[i] >= '0' && params[i] <= '9'; ++i) {
    n = n * 10 + (params[i] - '0');
    if (n > 99) return 0;  // no key has a number this long
  }
  if (i == 0) return 0;
  for (const auto& k : scan::kTildeKeys) {
    if (k.number == n) return k.scan;
  }
  return 0;
}

}  // namespace

void Line::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kAutoFlush) Flush();
}

void Line::Flush() {
  if (buffer_.empty()) return;
  std::string data;
  data.swap(buffer_);  // taken out first, so a failing write is never tried again
  out_.Write(data.data(), data.size());
  out_.Flush();
}

void Line::Drain() {
  Flush();
  if (drain_) drain_();
}

void Line::SetIdleLimit(Clock* clock, int64_t warn_ms, int64_t end_ms, std::string warning_line,
                        std::string goodbye_line) {
  idle_clock_ = clock;
  idle_warn_ms_ = warn_ms;
  idle_end_ms_ = end_ms;
  idle_warning_ = std::move(warning_line);
  idle_goodbye_ = std::move(goodbye_line);
}

void Line::SetTimeLimit(Clock* clock, int64_t end_at_ms, std::function<std::string(int)> warning,
                        std::string goodbye_line) {
  time_clock_ = clock;
  time_end_ms_ = end_at_ms;
  time_warned_minutes_ = kTimeWarnMinutes + 1;
  time_warning_ = std::move(warning);
  time_goodbye_ = std::move(goodbye_line);
}

std::optional<int64_t> Line::TimeLeftMs() const {
  if (!time_clock_) return std::nullopt;
  return time_end_ms_ - time_clock_->MonotonicMs();
}

int64_t Line::WatchTimeLeft() {
  if (!time_clock_) return INT64_MAX;
  const int64_t left = time_end_ms_ - time_clock_->MonotonicMs();
  if (left <= 0) {
    Write(time_goodbye_);
    Write("\r\n");
    Flush();
    throw ProgramExit{kExitTimeUp, "time left"};
  }
  constexpr int64_t kMinute = 60 * 1000;
  const int64_t minutes = (left + kMinute - 1) / kMinute;
  if (minutes < time_warned_minutes_) {
    time_warned_minutes_ = static_cast<int>(minutes);
    Write("\a");
    Write(time_warning_ ? time_warning_(time_warned_minutes_) : std::string());
    Write("\r\n");
    Flush();
  }
  // The next event: the next warning's minute, or the end after the last one.
  return std::max<int64_t>(1, left - (time_warned_minutes_ - 1) * kMinute);
}

int Line::WaitForByte() {
  if (ended_) throw ProgramExit{kExitHangup};
  const bool warn = idle_warn_ms_ > 0 && idle_warn_ms_ < idle_end_ms_;
  const int64_t start = idle_clock_ ? idle_clock_->MonotonicMs() : 0;
  bool warned = false;
  for (;;) {
    int64_t slice = WatchTimeLeft();
    if (idle_clock_) {
      int64_t idle = idle_clock_->MonotonicMs() - start;
      if (idle >= idle_end_ms_) {
        Write(idle_goodbye_);
        Write("\r\n");
        Flush();
        throw ProgramExit{kExitHangup, "idle"};
      }
      if (warn && !warned && idle >= idle_warn_ms_) {
        Write("\a");
        Write(idle_warning_);
        Write("\r\n");
        Flush();
        warned = true;
      }
      int64_t next = (warn && !warned) ? idle_warn_ms_ : idle_end_ms_;
      slice = std::min(slice, next - idle);
    }
    const int wait =
        slice == INT64_MAX ? -1 : static_cast<int>(std::clamp<int64_t>(slice, 1, kIdleSliceMs));
    int r = in_.Read(wait);
    if (r >= 0) return r;
    if (r == ByteSource::kEnd) {
      ended_ = true;
      throw ProgramExit{kExitHangup};
    }
  }
}

int Line::ReadSoon(int ms) {
  if (ended_) return ByteSource::kTimeout;
  int r = in_.Read(ms);
  if (r == ByteSource::kEnd) {
    ended_ = true;
    return ByteSource::kTimeout;
  }
  return r;
}

int Line::NextByte() {
  Flush();
  int b;
  if (held_) {
    b = *held_;
    held_.reset();
  } else {
    for (;;) {
      b = WaitForByte();
      if (after_cr_ && (b == 10 || b == 0)) {  // the second half of CR LF or CR NUL
        after_cr_ = false;
        continue;
      }
      break;
    }
  }
  after_cr_ = false;
  if (b == 13) {
    after_cr_ = true;
    return 13;
  }
  if (b == 10) return 13;
  return b;
}

int Line::DecodeEscape() {
  int c = ReadSoon(kEscFollowMs);
  if (c < 0) return kLoneEsc;
  if (c != '[' && c != 'O') {
    held_ = static_cast<uint8_t>(c);
    return kLoneEsc;
  }
  int b = ReadSoon(kEscFollowMs);
  if (c == '[' && b == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
    int f = ReadSoon(kEscFollowMs);
    if (f >= 'A' && f <= 'E') return scan::Function(1 + (f - 'A'));
    if (f >= 0 && (f < 0x40 || f > 0x7E)) held_ = static_cast<uint8_t>(f);
    return kUnknownSequence;
  }
  std::string params;
  while (b >= 0x20 && b <= 0x3F) {
    if (params.size() >= kMaxSequence) return kUnknownSequence;
    params.push_back(static_cast<char>(b));
    b = ReadSoon(kEscFollowMs);
  }
  if (b < 0) return kUnknownSequence;
  if (b < 0x40 || b > 0x7E) {  // not a sequence after all: the byte is the next key
    held_ = static_cast<uint8_t>(b);
    return kUnknownSequence;
  }
  int code = c == '[' ? CsiScanCode(params, b) : FinalByteScanCode(b);
  return code ? code : kUnknownSequence;
}

uint8_t Line::ReadKey() {
  Flush();
  if (pending_scan_) {
    uint8_t code = *pending_scan_;
    pending_scan_.reset();
    return code;
  }
  for (;;) {
    int b = NextByte();
    if (b != 27) return static_cast<uint8_t>(b);
    int d = DecodeEscape();
    if (d == kLoneEsc) return 27;
    if (d == kUnknownSequence) continue;
    pending_scan_ = static_cast<uint8_t>(d);
    return 0;
  }
}

bool Line::KeyPressed() {
  Flush();
  if (pending_scan_ || held_ || ended_) return true;
  for (;;) {
    if (!in_.Ready()) return false;
    if (!after_cr_) return true;
    // A byte right after CR: when it is the LF or NUL of the same Enter, it is no key.
    int b = in_.Read(0);
    if (b == ByteSource::kTimeout) return false;
    after_cr_ = false;
    if (b == ByteSource::kEnd) {
      ended_ = true;
      return true;
    }
    if (b == 10 || b == 0) continue;
    held_ = static_cast<uint8_t>(b);
    return true;
  }
}

std::string Line::ReadLine(size_t max_length, bool echo, bool break_on_ctrl_c) {
  pending_scan_.reset();
  std::string text;
  for (;;) {
    int b = NextByte();
    if (b == 13) {
      if (echo) Write("\r\n");
      return text;
    }
    if (b == 3) {
      if (break_on_ctrl_c) throw ProgramExit{kExitBreak};
      continue;
    }
    if (b == 8 || b == 127) {
      if (!text.empty()) {
        text.pop_back();
        if (echo) Write("\b \b");
      }
      continue;
    }
    if (b == 27) {
      DecodeEscape();  // a key's sequence is dropped whole; a lone ESC is dropped
      continue;
    }
    if (b < 32) continue;
    if (text.size() < max_length) {
      text.push_back(static_cast<char>(b));
      if (echo) Write(std::string_view(&text.back(), 1));
    }
  }
}

}  // namespace dwx
