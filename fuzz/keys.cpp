// The caller's line over a scripted input: ReadKey, KeyPressed and ReadLine in an order the first
// 8 bytes choose, with pauses in the typing at the places the next 4 bytes name, until the end of
// input. Checks what each gives back and that nothing loops.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/line.h"

namespace {
constexpr size_t kChoices = 8;
constexpr size_t kSilences = 4;

bool IsScanCode(uint8_t c) {
  return (c >= 0x3B && c <= 0x44) || c == 0x47 || c == 0x48 || c == 0x49 || c == 0x4B ||
         c == 0x4D || c == 0x4F || c == 0x50 || c == 0x51 || c == 0x52 || c == 0x53;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kChoices + kSilences) return 0;
  const std::string script(reinterpret_cast<const char*>(data) + kChoices + kSilences,
                           size - kChoices - kSilences);
  std::array<size_t, kSilences> at{};
  for (size_t k = 0; k < kSilences; ++k) at[k] = data[kChoices + k];
  std::sort(at.begin(), at.end());
  dwx::ManualClock clock;
  dwx::ScriptSource in;
  in.SetClock(&clock);
  size_t taken = 0;
  for (size_t k = 0; k < kSilences; ++k) {
    const size_t upto = std::min(at[k], script.size());
    in.Append(std::string_view(script).substr(taken, upto - taken));
    taken = upto;
    in.AppendSilence(k % 2 ? 30 : 200);  // shorter and longer than the wait after ESC
  }
  in.Append(std::string_view(script).substr(taken));
  dwx::StringSink out;
  dwx::Line line(in, out);

  bool scan_next = false;  // the last key was the 0 of a cursor or function key
  bool broke_allowed = false;
  const bool raw_nul = script.find('\0') != std::string::npos;  // a typed NUL also reads as 0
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
          const size_t before = out.out.size();
          const std::string text = line.ReadLine(max, echo, broke_allowed);
          line.Flush();
          FUZZ_REQUIRE(text.size() <= max);
          for (unsigned char c : text) FUZZ_REQUIRE(c >= 32 && c != 127);
          if (!echo) FUZZ_REQUIRE(out.out.size() == before);
          break;
        }
      }
    }
  } catch (const dwx::ProgramExit& e) {
    FUZZ_REQUIRE(e.code == dwx::kExitHangup || (e.code == dwx::kExitBreak && broke_allowed));
    if (e.code == dwx::kExitHangup) FUZZ_REQUIRE(in.Remaining() == 0);
  }
  return 0;
}
