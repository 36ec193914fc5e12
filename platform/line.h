#pragma once
// The caller's line: bytes in from descriptor 0 (or any other source), bytes out through one
// buffer. Reads one byte at a time and never reads ahead, so a started program sees every key
// not yet taken.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dwx {

class Clock;

// Where the caller's bytes come from.
class ByteSource {
 public:
  static constexpr int kEnd = -1;      // end of input or an input error: the caller hung up
  static constexpr int kTimeout = -2;  // nothing arrived within the wait
  virtual ~ByteSource() = default;
  // Waits up to timeout_ms (negative: without limit) for one byte; returns 0..255, kEnd or
  // kTimeout.
  virtual int Read(int timeout_ms) = 0;
  // True when Read would return at once (a byte or the end of input).
  virtual bool Ready() = 0;
  // The next byte without taking it, when it is already there; kTimeout when none is yet (or the
  // source cannot look ahead), kEnd at the end of input.
  virtual int Peek() { return kTimeout; }
};

// Where the caller's bytes go. Write throws ProgramExit{kExitHangup} when the line is gone
// and IoError for any other failure.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(const char* data, size_t size) = 0;
  // The line's flush, after its write: a stage that held back part of a line sends it now.
  virtual void Flush() {}
};

// Descriptor-backed ends of the line (0 and 1 in the programs).
class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  int Read(int timeout_ms) override;
  bool Ready() override;
  int Peek() override;  // on a socket only

 private:
  struct Waiter;  // how the platform waits on fd (Windows: a reader thread for a pipe)
  int fd_;
  std::shared_ptr<Waiter> waiter_;
};

class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void Write(const char* data, size_t size) override;

 private:
  int fd_;
};

// The line itself: input decoding, echoing line entry, buffered output.
class Line {
 public:
  Line(ByteSource& in, ByteSink& out) : in_(in), out_(out) {}

  // Output. Write buffers (and sends a full buffer); Flush sends the buffer. Reads, polls and
  // program starts flush first.
  void Write(std::string_view bytes);
  void Flush();
  // Flushes, then waits as the drain set says until the caller's end has taken what was
  // written: before the program ends or starts another, since a BBS may stop reading the moment
  // the program is gone. Without a drain set, only flushes.
  void Drain();
  void SetDrain(std::function<void()> drain) { drain_ = std::move(drain); }

  // One key without echo. CR, LF, CR LF and CR NUL come as one 13. Cursor and function key
  // sequences come as two calls: 0, then the DOS scan code. A lone ESC is 27.
  // End of input throws ProgramExit{kExitHangup}. Ctrl-C comes back as 3 (the caller decides).
  uint8_t ReadKey();

  // True when a key is waiting (a held-back byte, or the descriptor is readable; end of input
  // counts).
  bool KeyPressed();

  // One line with echo: printable bytes are taken (up to max_length) and echoed, BS and DEL erase
  // one (BS, blank, BS), Enter is echoed as CR LF and ends the line, other control bytes and ESC
  // sequences are dropped. With echo off nothing at all is written. Ctrl-C throws
  // ProgramExit{kExitBreak} when break_on_ctrl_c is set. End of input throws
  // ProgramExit{kExitHangup}.
  std::string ReadLine(size_t max_length = 255, bool echo = true, bool break_on_ctrl_c = true);

  // Idle callers: when set, a wait for input that lasts warn_ms writes a bell and warning_line
  // (with CR LF), and one that lasts end_ms writes goodbye_line (with CR LF) and throws
  // ProgramExit{kExitHangup}. Off by default.
  void SetIdleLimit(Clock* clock, int64_t warn_ms, int64_t end_ms, std::string warning_line,
                    std::string goodbye_line);

  // The caller's time on the BBS: it ends at end_at_ms on clock. While waiting for input with
  // kTimeWarnMinutes minutes or fewer left, each new whole minute (rounded up) writes a bell and
  // warning(minutes) (with CR LF), once; at the end goodbye_line (with CR LF) is written and
  // ProgramExit{kExitTimeUp} thrown. Off by default.
  static constexpr int kTimeWarnMinutes = 3;
  void SetTimeLimit(Clock* clock, int64_t end_at_ms, std::function<std::string(int)> warning,
                    std::string goodbye_line);
  // Milliseconds left (0 or less once up); empty without a time limit.
  std::optional<int64_t> TimeLeftMs() const;

 private:
  int NextByte();  // raw byte with the held-back byte and the CR follow-up handled; throws at end
  int WaitForByte();     // the source's next byte, waiting (and watching idleness); throws at end
  int ReadSoon(int ms);  // the source's next byte within ms, or ByteSource::kTimeout
  int64_t WatchTimeLeft();  // warns or ends as the time left says; ms until its next event
  int DecodeEscape();       // after ESC: a scan code, kLoneEsc or kUnknownSequence
  static constexpr int kLoneEsc = -1, kUnknownSequence = -2;
  ByteSource& in_;
  ByteSink& out_;
  std::string buffer_;
  std::function<void()> drain_;
  std::optional<uint8_t> held_;
  std::optional<uint8_t> pending_scan_;
  bool after_cr_ = false;
  bool ended_ = false;  // the source reported the end of input; the next read ends the program
  Clock* idle_clock_ = nullptr;
  int64_t idle_warn_ms_ = 0, idle_end_ms_ = 0;
  std::string idle_warning_, idle_goodbye_;
  Clock* time_clock_ = nullptr;
  int64_t time_end_ms_ = 0;
  int time_warned_minutes_ = kTimeWarnMinutes + 1;
  std::function<std::string(int)> time_warning_;
  std::string time_goodbye_;
};

}  // namespace dwx
