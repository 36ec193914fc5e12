// DOOR.SYS: 4 node, 10 real name, 18 seconds left, 19 minutes left, 20 GR for ANSI,
// 26 user record number, 36 alias.

#include <cctype>

#include "common/drop_file.h"
#include "common/drop_file_lines.h"

namespace dwx {

namespace {

// Compares without regard to case. The casts matter because toupper is undefined for the negative
// values that bytes above 127 have in a signed char.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

DropFileFacts ParseDoorSys(const std::vector<std::string>& lines) {
  DropFileFacts f;
  // A node line that is no number gives 0, which SessionFromCommandLine takes as no node, leaving
  // room for --node.
  f.node = static_cast<int>(DropWholeNumber(DropLine(lines, 4)).value_or(0));
  f.user_number = DropWholeNumber(DropLine(lines, 26));
  f.user_number_line = 26;
  f.handle = std::string(DropLine(lines, 36));
  if (f.handle.empty()) f.handle = std::string(DropLine(lines, 10));
  f.ansi = SameLetters(DropLine(lines, 20), "GR");
  f.time_left_ms = DropDurationMs(DropLine(lines, 18), 1000);
  // Tests whether a value is present, not whether it is zero: 0 seconds stands and the minutes are
  // not consulted.
  if (!f.time_left_ms) f.time_left_ms = DropDurationMs(DropLine(lines, 19), 60 * 1000);
  return f;
}

}  // namespace dwx
