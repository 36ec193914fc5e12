// Drop-file lines and the three readers: any text gives at most the lines asked for, each of at
// most 255 characters without a line end; the text fed in two pieces, split anywhere, gives the
// same lines; every reader takes any lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/drop_file.h"
#include "common/drop_file_lines.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t split = data[0] % size;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto lines = dwx::SplitDropLines(text, 52);
  FUZZ_REQUIRE(lines.size() <= 52);
  for (const std::string& line : lines) {
    FUZZ_REQUIRE(line.size() <= dwx::kDropLineCap);
    FUZZ_REQUIRE(line.find_first_of("\r\n") == std::string::npos);
  }
  dwx::DropLineSplitter pieces(52);
  pieces.Feed(text.substr(0, std::min(split, text.size())));
  pieces.Feed(text.substr(std::min(split, text.size())));
  pieces.Finish();
  FUZZ_REQUIRE(pieces.lines() == lines);

  for (const dwx::DropFileFacts& f :
       {dwx::ParseChainTxt(lines), dwx::ParseDoorSys(lines), dwx::ParseDoor32Sys(lines)}) {
    FUZZ_REQUIRE(f.handle.size() <= dwx::kDropLineCap);
    FUZZ_REQUIRE(f.user_number_line >= 1);
  }
  return 0;
}
