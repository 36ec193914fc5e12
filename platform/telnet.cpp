#include "platform/telnet.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/terminal.h"

namespace dwx {

namespace {

// How many raw bytes Ready looks through for a caller's byte before it says there is none yet,
// so that a peer flooding commands cannot hold a program in a poll.
constexpr int kReadyLookLimit = 4096;

}  // namespace

// ---- writing ----

void TelnetSink::Write(const char* data, size_t size) {
  const std::string wire = TelnetProtocol::Escape(std::string_view(data, size));
  raw_out_.Write(wire.data(), wire.size());
}

// ---- reading ----

bool TelnetSource::Offer() {
  const std::string offer = protocol_.Offer();
  try {
    raw_out_.Write(offer.data(), offer.size());
    return true;
  } catch (const ProgramExit&) {
  } catch (const IoError&) {
  }
  ended_ = true;
  return false;
}

int TelnetSource::TakeRaw(int raw) {
  const int b = protocol_.Take(static_cast<uint8_t>(raw));
  const std::string answers = protocol_.TakeAnswers();
  if (!answers.empty()) {
    try {
      raw_out_.Write(answers.data(), answers.size());
    } catch (const ProgramExit&) {
      ended_ = true;
    } catch (const IoError&) {
      ended_ = true;
    }
  }
  return b;
}

// CR LF and CR NUL are one Enter: the second byte is taken with the CR when it is there, so a
// program started next never sees it as a key of its own.
void TelnetSource::DropLineEndFollower() {
  const int next = raw_in_.Peek();
  if (next != '\n' && next != 0) return;
  if (raw_in_.Read(0) == next) protocol_.Take(static_cast<uint8_t>(next));
}

int TelnetSource::Read(int timeout_ms) {
  if (held_) {
    const int b = *held_;
    held_.reset();
    return b;
  }
  const int64_t deadline = timeout_ms >= 0 ? NowMs() + timeout_ms : -1;
  for (;;) {
    if (ended_) return kEnd;
    int wait = -1;
    if (deadline >= 0) wait = static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
    const int r = raw_in_.Read(wait);
    if (r == kTimeout) return kTimeout;
    if (r == kEnd) {
      ended_ = true;
      return kEnd;
    }
    const int b = TakeRaw(r);
    if (ended_) return kEnd;
    if (b == TelnetProtocol::kNone) {
      if (deadline >= 0 && NowMs() >= deadline) return kTimeout;
      continue;
    }
    if (b == '\r') DropLineEndFollower();
    return b;
  }
}

bool TelnetSource::Ready() {
  if (held_ || ended_) return true;
  for (int looked = 0; looked < kReadyLookLimit; ++looked) {
    const int next = raw_in_.Peek();
    if (next == kEnd) return true;
    if (next == kTimeout) return false;
    if (protocol_.PassesThrough(static_cast<uint8_t>(next))) return true;
    const int r = raw_in_.Read(0);
    if (r == kTimeout) return false;
    if (r == kEnd) {
      ended_ = true;
      return true;
    }
    const int b = TakeRaw(r);
    if (ended_) return true;
    if (b != TelnetProtocol::kNone) {  // IAC IAC: the caller's 0xFF, already taken
      held_ = static_cast<uint8_t>(b);
      return true;
    }
  }
  return false;
}

// ---- the caller's socket ----

int PrefixSource::Read(int timeout_ms) {
  if (!held_.empty()) {
    const auto b = static_cast<uint8_t>(held_.front());
    held_.erase(0, 1);
    return b;
  }
  return ended_ ? kEnd : below_.Read(timeout_ms);
}

int PrefixSource::Peek() {
  if (!held_.empty()) return static_cast<uint8_t>(held_.front());
  return ended_ ? kEnd : below_.Peek();
}

namespace {

constexpr int kVerbFollowMs = 200;  // how long an IAC waits for the command's next byte

// Reads the other end's first bytes after the offer into read: true when they are a telnet
// command (IAC and a verb), as a telnet client's answer is; false for anything else, for nothing
// within kTelnetAnswerMs, and at the end of input (ended).
bool AnswersTelnet(ByteSource& raw, std::string& read, bool& ended) {
  const int first = raw.Read(kTelnetAnswerMs);
  ended = first == ByteSource::kEnd;
  if (first < 0) return false;
  read.push_back(static_cast<char>(first));
  if (first != telnet::kIac) return false;
  const int verb = raw.Read(kVerbFollowMs);
  ended = verb == ByteSource::kEnd;
  if (verb < 0) return false;
  read.push_back(static_cast<char>(verb));
  return verb >= telnet::kSb && verb <= telnet::kDont;
}

}  // namespace

void CallerEnds::OpenSocket(int fd, TelnetMode mode) {
  socket_in_.emplace(fd);
  prefix_.emplace(*socket_in_);
  if (mode == TelnetMode::Plain) {
    plain_out_.emplace(fd);
    return;
  }
  telnet_.emplace(fd, *prefix_);
  telnet_->in().Offer();  // a line already gone shows at the first read
  if (mode == TelnetMode::Telnet) return;
  std::string read;
  bool ended = false;
  const bool telnet = AnswersTelnet(*socket_in_, read, ended);
  prefix_->Hold(std::move(read), ended);  // the answer for the telnet layer, or the caller's key
  if (telnet) return;
  telnet_.reset();
  plain_out_.emplace(fd);
}

}  // namespace dwx
