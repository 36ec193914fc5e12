// The uudecoder: any text decodes or fails with a reason, fed whole or line by line alike; and
// the input itself, encoded, decodes back to the same bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "uu/uucode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace uu = dwx::uucode;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const uu::Decoded whole = uu::DecodeAll(text);
  FUZZ_REQUIRE(whole.ok == whole.error.empty());
  if (whole.ok) FUZZ_REQUIRE(!whole.name.empty());
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  FUZZ_REQUIRE(whole.data.size() <= uu::kBytesPerLine * lines);

  uu::DecodeState state;
  std::string out;
  for (std::string_view rest = text; !rest.empty();) {
    const size_t lf = rest.find('\n');
    uu::FeedLine(state, rest.substr(0, lf), out);
    rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
  }
  if (whole.ok) FUZZ_REQUIRE(state.stage == uu::DecodeStage::Done && out == whole.data);

  const uu::Decoded back = uu::DecodeAll(uu::EncodeAll(text, "G7.DAT"));
  FUZZ_REQUIRE(back.ok && back.name == "G7.DAT" && back.data == text);
  return 0;
}
