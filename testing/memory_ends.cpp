/*
 * Plays a script back byte by byte, with silences tied to positions in it. Read uses up a silence
 * and moves the clock by the same amount, while Ready and Peek only look.
 */
#include "testing/memory_ends.h"

#include <algorithm>
#include <climits>

#include "platform/clock.h"

namespace dwx::testing {

void ScriptSource::AppendSilence(int64_t ms) {
  if (ms <= 0) return;
  // Silences at the same position add up: 300 ms and then 200 ms make one of 500.
  if (!silences_.empty() && silences_.back().pos == script_.size()) {
    silences_.back().left_ms += ms;
  } else {
    silences_.push_back(Silence{script_.size(), ms});
  }
}

int64_t* ScriptSource::SilenceNow() {
  for (auto& s : silences_) {
    if (s.pos == pos_ && s.left_ms > 0) return &s.left_ms;
  }
  return nullptr;
}

void ScriptSource::Pass(int64_t ms) {
  if (!clock_) return;
  while (ms > 0) {
    // SleepMs takes an int, so a longer wait is passed in pieces.
    int step = static_cast<int>(std::min<int64_t>(ms, INT_MAX));
    clock_->SleepMs(step);
    ms -= step;
  }
}

int ScriptSource::Read(int timeout_ms) {
  if (int64_t* left = SilenceNow()) {
    // With 500 ms left, a timeout of 200 leaves 300 and returns kTimeout; a timeout of exactly 500
    // gets the next byte.
    if (timeout_ms >= 0 && *left > timeout_ms) {
      Pass(timeout_ms);
      *left -= timeout_ms;
      return kTimeout;
    }
    Pass(*left);
    *left = 0;
  }
  if (pos_ >= script_.size()) return kEnd;
  // The cast keeps byte 0xFF at 255 and not a negative number.
  return static_cast<unsigned char>(script_[pos_++]);
}

bool ScriptSource::Ready() { return SilenceNow() == nullptr; }

int ScriptSource::Peek() {
  if (SilenceNow()) return kTimeout;
  if (pos_ >= script_.size()) return kEnd;
  return static_cast<unsigned char>(script_[pos_]);
}

}  // namespace dwx::testing
