// DWX.CFG codec: decode, encode, decode again gives the same fields; encoding is stable; a record
// whose length bytes are all within their capacities comes back byte for byte, reserved bytes too.

#include "common/config.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/check.h"

namespace {

struct StringAt {
  size_t offset, cap;
};

constexpr StringAt kStrings[] = {
    {0, 30}, {31, 30}, {62, 30}, {93, 10}, {104, 5}, {110, 1}, {112, 30}, {145, 30},
};

bool SameFields(const dwx::ConfigRecord& a, const dwx::ConfigRecord& b) {
  return a.BbsName == b.BbsName && a.ChainPath == b.ChainPath && a.GamePath == b.GamePath &&
         a.NetworkName == b.NetworkName && a.NetworkNode == b.NetworkNode &&
         a.ArLetter == b.ArLetter && a.DataPath == b.DataPath && a.UseAr == b.UseAr &&
         a.GmPassword == b.GmPassword;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::array<uint8_t, dwx::kConfigSize> input{};
  std::copy_n(data, std::min(size, input.size()), input.begin());

  const dwx::ConfigRecord first = dwx::DecodeConfig(input);
  const auto encoded = dwx::EncodeConfig(first);
  const dwx::ConfigRecord second = dwx::DecodeConfig(encoded);
  FUZZ_REQUIRE(SameFields(first, second));
  FUZZ_REQUIRE(dwx::EncodeConfig(second) == encoded);
  FUZZ_REQUIRE(std::equal(encoded.begin() + 176, encoded.end(), input.begin() + 176));

  bool within = true;
  for (const auto& s : kStrings) {
    FUZZ_REQUIRE(encoded[s.offset] <= s.cap);
    within = within && input[s.offset] <= s.cap;
  }
  if (within) FUZZ_REQUIRE(encoded == input);
  return 0;
}
