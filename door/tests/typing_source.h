#pragma once
// Input typed in bursts: each burst arrives when the program waits for input with nothing left,
// or, once armed, while the program polls for a waiting key (a key pressed during a listing).

#include <string>
#include <vector>

#include "platform/line.h"

namespace dwx::door_test {

class TypingSource : public ByteSource {
 public:
  explicit TypingSource(std::vector<std::string> bursts) : bursts_(std::move(bursts)) {}

  // The next burst is typed during the (n+1)-th poll from now.
  void TypeDuringPoll(int n) { polls_left_ = n; }

  int Read(int timeout_ms) override {
    if (pos_ == typed_.size()) {
      if (next_ == bursts_.size()) return kEnd;
      // Polls and the short wait after ESC see nothing; a wait of a second or more (the line's
      // idle-limited waits) or without limit gets the next burst.
      if (timeout_ms >= 0 && timeout_ms < 1000) return kTimeout;
      TypeNext();
    }
    return static_cast<unsigned char>(typed_[pos_++]);
  }

  bool Ready() override {
    if (pos_ < typed_.size()) return true;
    if (polls_left_ == 0) {
      polls_left_ = -1;
      return TypeNext();
    }
    if (next_ == bursts_.size()) return true;  // the end of input counts as a key
    if (polls_left_ > 0) --polls_left_;
    return false;
  }

 private:
  bool TypeNext() {
    if (next_ == bursts_.size()) return false;
    typed_ += bursts_[next_++];
    return true;
  }
  std::vector<std::string> bursts_;
  size_t next_ = 0;
  std::string typed_;
  size_t pos_ = 0;
  int polls_left_ = -1;
};

}  // namespace dwx::door_test
