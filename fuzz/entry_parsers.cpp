// The two number conventions: any line gives a 16-bit value (or none), the value written out
// reads back the same, and a line number is 0 whenever the value convention finds no number in
// a line without blanks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/entry.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);

  const int16_t as_line = dwx::ParseLineNumber(line);
  FUZZ_REQUIRE(dwx::ParseLineNumber(std::to_string(as_line)) == as_line);

  const auto as_value = dwx::ParseValueNumber(line);
  if (as_value) {
    FUZZ_REQUIRE(dwx::ParseValueNumber(std::to_string(*as_value)) == as_value);
    FUZZ_REQUIRE(!dwx::IsBlankLine(line));
  }
  if (dwx::IsBlankLine(line)) FUZZ_REQUIRE(!as_value && as_line == 0);

  // Without blanks in the line both conventions read the same text.
  if (line.find_first_of(" \t") == std::string_view::npos) {
    FUZZ_REQUIRE(as_line == as_value.value_or(0));
  }
  return 0;
}
