#pragma once
// Test support: DWX.LOG read back as lines, with the time stamps checked and taken off.

#include <regex>
#include <string>
#include <vector>

namespace dwx::testing {

// The lines of a log text, each without its LF; a last line without LF is kept as it is.
inline std::vector<std::string> SplitLogLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The lines with their stamps ("2026-12-22 07:44:04 ") taken off; a line without a well-formed
// stamp is kept whole behind "no stamp: ".
inline std::vector<std::string> UnstampedLogLines(const std::string& text) {
  static const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )");
  std::vector<std::string> lines;
  for (const std::string& line : SplitLogLines(text)) {
    std::smatch m;
    if (std::regex_search(line, m, stamp, std::regex_constants::match_continuous)) {
      lines.push_back(line.substr(m.length()));
    } else {
      lines.push_back("no stamp: " + line);
    }
  }
  return lines;
}

}  // namespace dwx::testing
