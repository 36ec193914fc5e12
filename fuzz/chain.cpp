// CHAIN.TXT parser: any text gives a number and a name of at most 255 characters, or nothing;
// the name never holds a line end (LF or CR), and both written back read the same.

#include "common/chain.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto info = dwx::ParseChainText(text);
  if (!info) return 0;
  FUZZ_REQUIRE(info->ChainUserName.size() <= 255);
  FUZZ_REQUIRE(info->ChainUserName.find_first_of("\r\n") == std::string::npos);

  const std::string again = std::to_string(info->ChainUserNumber) + "\r\n" + info->ChainUserName;
  const auto reread = dwx::ParseChainText(again);
  FUZZ_REQUIRE(reread && reread->ChainUserNumber == info->ChainUserNumber);
  FUZZ_REQUIRE(reread->ChainUserName == info->ChainUserName);
  return 0;
}
