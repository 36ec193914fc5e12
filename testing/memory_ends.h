#pragma once
// The line's ends in memory: a scripted input and an output that collects bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/line.h"

namespace dwx::testing {

// A scripted input that ends when used up, and an output that collects bytes.
// A script may hold silences: a caller who types nothing for a while. A Read with a timeout
// shorter than the silence left returns kTimeout and lets that much of the silence pass on the
// clock given to SetClock (its SleepMs; a ManualClock just moves on); a longer wait, or one
// without limit, lets the rest pass and goes on with the script.
class ScriptSource : public ByteSource {
 public:
  explicit ScriptSource(std::string script = {}) : script_(std::move(script)) {}
  void Append(std::string_view more) { script_.append(more); }
  void AppendSilence(int64_t ms);  // a silence after everything appended so far
  void SetClock(Clock* clock) { clock_ = clock; }
  int Read(int timeout_ms) override;
  bool Ready() override;  // false while a silence lasts
  int Peek() override;
  size_t Remaining() const { return script_.size() - pos_; }

 private:
  struct Silence {
    size_t pos;
    int64_t left_ms;
  };
  int64_t* SilenceNow();  // the silence still running at the current position, if any
  void Pass(int64_t ms);
  std::string script_;
  size_t pos_ = 0;
  std::vector<Silence> silences_;
  Clock* clock_ = nullptr;
};

class StringSink : public ByteSink {
 public:
  void Write(const char* data, size_t size) override { out.append(data, size); }
  std::string out;
};

}  // namespace dwx::testing
