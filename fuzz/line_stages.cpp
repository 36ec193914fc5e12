// The caller's terminal stages: colour codes as ANSI or left out, and CP437 as UTF-8, give the
// same bytes whether the output comes in one write or two; plain output grows only by the cursor
// homes after clear screens; a screen reader's output holds no escape, colour code, control glyph
// or box character; typed bytes through the UTF-8 input stage give only bytes, never more than
// were typed.

#include "common/line_stages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "platform/line.h"
#include "testing/memory_ends.h"

namespace {

std::string Through(dwx::ColourMode colour, dwx::Charset charset, std::string_view a,
                    std::string_view b, bool screen_reader = false) {
  dwx::testing::StringSink below;
  dwx::OutputStages stages(below, colour, charset, screen_reader);
  stages.Write(a.data(), a.size());
  stages.Write(b.data(), b.size());
  stages.Flush();
  return below.out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t split = std::min<size_t>(data[0], text.size());
  for (auto colour : {dwx::ColourMode::Ansi, dwx::ColourMode::Plain, dwx::ColourMode::Wwiv}) {
    for (auto charset : {dwx::Charset::Cp437, dwx::Charset::Utf8}) {
      const std::string whole = Through(colour, charset, text, {});
      FUZZ_REQUIRE(Through(colour, charset, text.substr(0, split), text.substr(split)) == whole);
    }
  }
  const std::string plain = Through(dwx::ColourMode::Plain, dwx::Charset::Cp437, text, {});
  size_t clears = 0;
  for (size_t at = text.find("\x1b[2J"); at != std::string_view::npos;
       at = text.find("\x1b[2J", at + 1)) {
    ++clears;
  }
  FUZZ_REQUIRE(plain.size() <= text.size() + 3 * clears);

  const std::string read =
      Through(dwx::ColourMode::Ansi, dwx::Charset::Cp437, text, {}, /*screen_reader=*/true);
  FUZZ_REQUIRE(Through(dwx::ColourMode::Ansi, dwx::Charset::Cp437, text.substr(0, split),
                       text.substr(split), true) == read);
  for (char ch : read) {
    const auto c = static_cast<uint8_t>(ch);
    const bool line_control = ch == '\r' || ch == '\n' || ch == '\b' || ch == '\t' || ch == '\a';
    FUZZ_REQUIRE(c >= 0x20 || line_control);
    FUZZ_REQUIRE(c != 0x7F && !(c >= 0xB0 && c <= 0xDF) && c < 0xFE);
  }

  dwx::testing::ScriptSource typed{std::string(text)};
  dwx::Utf8InputStage stage(typed);
  size_t got = 0;
  for (int b; (b = stage.Read(0)) != dwx::ByteSource::kEnd;) {
    if (b == dwx::ByteSource::kTimeout) continue;
    FUZZ_REQUIRE(b >= 0 && b <= 255);
    FUZZ_REQUIRE(++got <= text.size());
  }
  return 0;
}
