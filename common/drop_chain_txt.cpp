// CHAIN.TXT: 1 user number, 2 handle, 14 ANSI 1/0, 16 seconds left. No node line.

#include "common/drop_file.h"
#include "common/drop_file_lines.h"

namespace dwx {

DropFileFacts ParseChainTxt(const std::vector<std::string>& lines) {
  DropFileFacts f;
  f.user_number = DropWholeNumber(DropLine(lines, 1));
  f.user_number_line = 1;
  f.handle = std::string(DropLine(lines, 2));
  if (lines.size() >= 2) f.handle_as_written = lines[1];
  f.ansi = DropLine(lines, 14) == "1";
  f.time_left_ms = DropDurationMs(DropLine(lines, 16), 1000);
  return f;
}

}  // namespace dwx
