// The caller's line over a scripted input: ReadKey, KeyPressed and ReadLine in an order the first
// 8 bytes choose, with pauses in the typing at the places the next 4 bytes name, until the end of
// input. Checks what each gives back and that nothing loops. Each input runs twice: as the bytes
// of a pipe, and as the peer's side of a telnet connection.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/line.h"
#include "platform/telnet.h"
#include "testing/manual_clock.h"
#include "testing/memory_ends.h"

namespace {
constexpr size_t kChoices = 8;
constexpr size_t kSilences = 4;

bool IsScanCode(uint8_t c) {
  return (c >= 0x3B && c <= 0x44) || c == 0x47 || c == 0x48 || c == 0x49 || c == 0x4B ||
         c == 0x4D || c == 0x4F || c == 0x50 || c == 0x51 || c == 0x52 || c == 0x53;
}
// Every 0xFF of the caller's output is doubled on the wire.
bool Escaped(const std::string& wire) {
  size_t run = 0;
  for (unsigned char c : wire) {
    if (c == 0xFF) {
      ++run;
    } else {
      if (run % 2) return false;
      run = 0;
    }
  }
  return run % 2 == 0;
}

// The door's answers to the peer: whole commands, and only so many for each option.
bool SoundAnswers(const std::string& answers) {
  if (answers.size() % 3 || answers.size() > 6 + 256 * 8 * 3) return false;
  for (size_t i = 0; i < answers.size(); i += 3) {
    const auto verb = static_cast<uint8_t>(answers[i + 1]);
    if (static_cast<uint8_t>(answers[i]) != dwx::telnet::kIac || verb < dwx::telnet::kWill)
      return false;
  }
  return true;
}

void Run(const uint8_t* data, size_t size, bool telnet) {
  const std::string script(reinterpret_cast<const char*>(data) + kChoices + kSilences,
                           size - kChoices - kSilences);
  std::array<size_t, kSilences> at{};
  for (size_t k = 0; k < kSilences; ++k) at[k] = data[kChoices + k];
  std::sort(at.begin(), at.end());
  dwx::testing::ManualClock clock;
  dwx::testing::ScriptSource in;
  in.SetClock(&clock);
  size_t taken = 0;
  for (size_t k = 0; k < kSilences; ++k) {
    const size_t upto = std::min(at[k], script.size());
    in.Append(std::string_view(script).substr(taken, upto - taken));
    taken = upto;
    in.AppendSilence(k % 2 ? 30 : 200);  // shorter and longer than the wait after ESC
  }
  in.Append(std::string_view(script).substr(taken));
  dwx::testing::StringSink out;
  dwx::testing::StringSink wire, answers;
  dwx::TelnetSource telnet_in(in, answers);
  dwx::TelnetSink telnet_out(wire);
  if (telnet) telnet_in.Offer();
  dwx::Line line(telnet ? static_cast<dwx::ByteSource&>(telnet_in) : in,
                 telnet ? static_cast<dwx::ByteSink&>(telnet_out) : out);

  bool scan_next = false;  // the last key was the 0 of a cursor or function key
  bool broke_allowed = false;
  // A typed NUL also reads as 0 (on telnet a NUL is nothing, but IAC IAC then NUL is another key).
  const bool raw_nul = script.find('\0') != std::string::npos;
  size_t steps = 0;
  try {
    for (;; ++steps) {
      FUZZ_REQUIRE(steps <= 2 * script.size() + 2);
      const uint8_t choice = data[steps % kChoices];
      switch (choice % 3) {
        case 0:
        case 1: {
          if (choice % 3 == 1) line.KeyPressed();  // never takes a key
          const uint8_t key = line.ReadKey();
          if (scan_next && !raw_nul) FUZZ_REQUIRE(IsScanCode(key));
          scan_next = !scan_next && key == 0;
          FUZZ_REQUIRE(key != 10);  // every line end comes as 13
          break;
        }
        case 2: {
          scan_next = false;  // a line drops a pending scan code
          const size_t max = choice / 3;
          const bool echo = choice & 0x40;
          broke_allowed = choice & 0x80;
          const size_t before = out.out.size() + wire.out.size();
          const std::string text = line.ReadLine(max, echo, broke_allowed);
          line.Flush();
          FUZZ_REQUIRE(text.size() <= max);
          for (unsigned char c : text) FUZZ_REQUIRE(c >= 32 && c != 127);
          if (!echo) FUZZ_REQUIRE(out.out.size() + wire.out.size() == before);
          break;
        }
      }
    }
  } catch (const dwx::ProgramExit& e) {
    FUZZ_REQUIRE(e.code == dwx::kExitHangup || (e.code == dwx::kExitBreak && broke_allowed));
    if (e.code == dwx::kExitHangup) FUZZ_REQUIRE(in.Remaining() == 0);
  }
  if (telnet) {
    line.Flush();
    FUZZ_REQUIRE(Escaped(wire.out));
    FUZZ_REQUIRE(SoundAnswers(answers.out));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kChoices + kSilences) return 0;
  Run(data, size, false);
  Run(data, size, true);
  return 0;
}
