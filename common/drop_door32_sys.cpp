// DOOR32.SYS: 1 comm type, 2 comm or socket handle, 4 BBS name, 5 user record number, 6 real name,
// 7 handle, 9 minutes left, 10 emulation (0 ASCII, 1 and up ANSI or better), 11 node.

#include <cctype>

#include "common/drop_file.h"
#include "common/drop_file_lines.h"

namespace dwx {

namespace {

// WWIV writes seconds where the others write minutes; it names itself in line 4.
bool WrittenByWwiv(std::string_view bbs_name) {
  if (bbs_name.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    if (std::toupper(static_cast<unsigned char>(bbs_name[i])) != "WWIV"[i]) return false;
  }
  return true;
}

int SmallNumber(std::string_view line, int fallback) {
  const std::optional<int64_t> n = DropWholeNumber(line);
  return n && *n >= -1000000 && *n <= 1000000 ? static_cast<int>(*n) : fallback;
}

}  // namespace

DropFileFacts ParseDoor32Sys(const std::vector<std::string>& lines) {
  DropFileFacts f;
  f.comm_type = SmallNumber(DropLine(lines, 1), -1);
  f.comm_handle = SmallNumber(DropLine(lines, 2), -1);
  f.user_number = DropWholeNumber(DropLine(lines, 5));
  f.user_number_line = 5;
  f.handle = std::string(DropLine(lines, 7));
  if (f.handle.empty()) f.handle = std::string(DropLine(lines, 6));
  f.time_left_ms =
      DropDurationMs(DropLine(lines, 9), WrittenByWwiv(DropLine(lines, 4)) ? 1000 : 60 * 1000);
  f.ansi = SmallNumber(DropLine(lines, 10), 0) >= 1;
  f.node = SmallNumber(DropLine(lines, 11), 0);
  return f;
}

}  // namespace dwx
