// The entry readers of the creator and the editor over a scripted caller: the first bytes choose
// the readers, the rest is what the caller types. Every run ends on the end of input (or on
// Ctrl-C), never by anything else, and what a reader returns obeys its convention.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/console.h"
#include "common/entry.h"
#include "fuzz/check.h"
#include "platform/exit.h"
#include "testing/session.h"

namespace {
constexpr size_t kChoices = 8;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kChoices) return 0;
  const std::string script(reinterpret_cast<const char*>(data) + kChoices, size - kChoices);
  dwx::testing::Session s("/nonexistent", script);
  dwx::Console con(s.ctx);

  size_t reads = 0;
  try {
    for (;; ++reads) {
      FUZZ_REQUIRE(reads <= script.size() + 1);  // every reader takes at least one byte
      const uint8_t choice = data[reads % kChoices];
      switch (choice % 5) {
        case 0: {
          const uint8_t key = dwx::KeyEntry(con);
          FUZZ_REQUIRE(!(key >= 'a' && key <= 'z'));
          break;
        }
        case 1: {
          const size_t cap = choice / 5;
          FUZZ_REQUIRE(dwx::TextEntry(con, cap).size() <= cap);
          break;
        }
        case 2:
          dwx::LineNumberEntry(con);
          break;
        case 3:
          dwx::ValueNumberEntry(con, (choice & 0x80) ? "Numbers only!" : "");
          break;
        case 4:
          dwx::Pause(con);
          break;
      }
    }
  } catch (const dwx::ProgramExit& e) {
    FUZZ_REQUIRE(e.code == dwx::kExitHangup || e.code == dwx::kExitBreak);
    FUZZ_REQUIRE(e.code == dwx::kExitHangup || script.find('\x03') != std::string::npos);
  }
  return 0;
}
