#pragma once
// The caller's line on a telnet connection (a socket handed over by the BBS): the telnet layer
// sits between the descriptor and the line, so the line sees only the caller's bytes.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/line.h"
#include "platform/session.h"
#include "platform/telnet_protocol.h"

namespace dwx {

// True when fd is an open socket.
bool IsSocket(int fd);

// Writing to a socket without ever blocking for good: a peer that takes nothing for stall_ms
// (it stopped reading, or vanished without a word) is a hang-up, as is a reset or closed line.
class SocketSink : public ByteSink {
 public:
  static constexpr int64_t kDefaultStallMs = 60 * 1000;
  explicit SocketSink(int fd, int64_t stall_ms = kDefaultStallMs) : fd_(fd), stall_ms_(stall_ms) {}
  void Write(const char* data, size_t size) override;

 private:
  int fd_;
  int64_t stall_ms_;
};

// The caller's bytes out of the peer's telnet stream. Reads the raw source one byte at a time,
// as the line does, and answers the peer's requests on raw_out. The one byte read ahead is the
// LF or NUL that ends the same Enter as a CR, and only when it is already there.
class TelnetSource : public ByteSource {
 public:
  TelnetSource(ByteSource& raw_in, ByteSink& raw_out) : raw_in_(raw_in), raw_out_(raw_out) {}
  // Sends the opening offer. False when the line is already gone.
  bool Offer();
  int Read(int timeout_ms) override;
  bool Ready() override;  // true only for a caller's byte (or the end), never for a command alone
  const TelnetProtocol& protocol() const { return protocol_; }

 private:
  int TakeRaw(
      int raw);  // feeds a raw byte; the caller's byte or kNone; sets ended_ on a failed answer
  void DropLineEndFollower();
  ByteSource& raw_in_;
  ByteSink& raw_out_;
  TelnetProtocol protocol_;
  std::optional<uint8_t> held_;  // a caller's byte found while Ready looked past commands
  bool ended_ = false;
};

// The caller's bytes into the telnet stream: 0xFF doubled.
class TelnetSink : public ByteSink {
 public:
  explicit TelnetSink(ByteSink& raw_out) : raw_out_(raw_out) {}
  void Write(const char* data, size_t size) override;

 private:
  ByteSink& raw_out_;
};

// Both ends of a caller's telnet connection on socket fd.
class TelnetEnds {
 public:
  explicit TelnetEnds(int fd, int64_t stall_ms = SocketSink::kDefaultStallMs)
      : raw_in_(fd), raw_out_(fd, stall_ms), in_(raw_in_, raw_out_), out_(raw_out_) {}
  // The same with the raw bytes from raw_in (bytes read from fd before, then fd itself).
  TelnetEnds(int fd, ByteSource& raw_in)
      : raw_in_(fd),
        raw_out_(fd, SocketSink::kDefaultStallMs),
        in_(raw_in, raw_out_),
        out_(raw_out_) {}
  TelnetEnds(const TelnetEnds&) = delete;
  TelnetEnds& operator=(const TelnetEnds&) = delete;
  TelnetSource& in() { return in_; }
  TelnetSink& out() { return out_; }

 private:
  FdSource raw_in_;
  SocketSink raw_out_;
  TelnetSource in_;
  TelnetSink out_;
};

// Bytes already read from a source, then the source itself.
class PrefixSource : public ByteSource {
 public:
  explicit PrefixSource(ByteSource& below) : below_(below) {}
  // bytes come first; ended: the source ended after them.
  void Hold(std::string bytes, bool ended) {
    held_ = std::move(bytes);
    ended_ = ended;
  }
  int Read(int timeout_ms) override;
  bool Ready() override { return !held_.empty() || ended_ || below_.Ready(); }
  int Peek() override;

 private:
  ByteSource& below_;
  std::string held_;
  bool ended_ = false;
};

// How long the door waits at its start for a telnet client's answer to its offer. A client
// answers within a round trip; a pass-through that relays the socket to the caller's own telnet
// connection (Synchronet's %h) never does, and the socket then carries plain bytes.
constexpr int kTelnetAnswerMs = 1000;

}  // namespace dwx

namespace dwx {

// The caller's ends beneath everything else on the line: descriptors 0 and 1, or telnet on a
// socket the BBS handed over (which then offers its options at once).
// On a socket the mode says whether it speaks telnet: Auto finds out, by the answer to the offer.
class CallerEnds {
 public:
  explicit CallerEnds(int socket_fd = -1, TelnetMode mode = TelnetMode::Auto);
  CallerEnds(const CallerEnds&) = delete;
  CallerEnds& operator=(const CallerEnds&) = delete;
  ByteSource& in() {
    if (telnet_) return telnet_->in();
    return prefix_ ? static_cast<ByteSource&>(*prefix_) : fd_in_;
  }
  ByteSink& out() {
    if (telnet_) return telnet_->out();
    return plain_out_ ? static_cast<ByteSink&>(*plain_out_) : fd_out_;
  }
  bool on_socket() const { return prefix_.has_value(); }
  bool speaks_telnet() const { return telnet_.has_value(); }

 private:
  void OpenSocket(int fd, TelnetMode mode);  // the same on every system
  FdSource fd_in_{0};
  FdSink fd_out_{1};
  std::optional<FdSource> socket_in_;
  std::optional<PrefixSource> prefix_;
  std::optional<SocketSink> plain_out_;
  std::optional<TelnetEnds> telnet_;
};

}  // namespace dwx
