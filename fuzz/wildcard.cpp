// DOS wildcard matching: input is a pattern and a name split at the first NUL. A name matches
// itself in any case, "*" takes every name without a dot and "*.*" every name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "platform/dosname.h"

namespace {
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return u;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t cut = text.find('\0');
  const std::string_view pattern = text.substr(0, cut);
  const std::string_view name =
      cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);

  dwx::WildcardMatch(pattern, name);
  FUZZ_REQUIRE(dwx::WildcardMatch(pattern, pattern));
  FUZZ_REQUIRE(dwx::WildcardMatch(Upper(name), name));
  FUZZ_REQUIRE(dwx::WildcardMatch("*.*", name));
  if (name.find('.') == std::string_view::npos) FUZZ_REQUIRE(dwx::WildcardMatch("*", name));
  return 0;
}
