#pragma once
// The lines of a BBS drop file, read with bounded memory: LF, CR LF and a bare CR each end a line,
// and only the first kDropLineCap characters of a line are kept; the rest is skipped unstored.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dwx {

constexpr size_t kDropLineCap = 255;

// Splits text fed in pieces into lines.
class DropLineSplitter {
 public:
  explicit DropLineSplitter(size_t max_lines) : max_lines_(max_lines) {}
  void Feed(std::string_view piece);
  void Finish();  // a last line without a line end counts
  bool Full() const { return lines_.size() >= max_lines_; }
  std::vector<std::string>& lines() { return lines_; }

 private:
  void EndLine();
  size_t max_lines_;
  std::vector<std::string> lines_;
  std::string current_;
  bool any_ = false;       // the current line has begun
  bool after_cr_ = false;  // the last byte was a CR: an LF now belongs to it
};

// The first max_lines lines of text.
std::vector<std::string> SplitDropLines(std::string_view text, size_t max_lines);

// The first max_lines lines of the file; the rest is not read. The file is opened as a drop file
// (platform/file_kinds.h): one that is no regular file or larger than a drop file may be (a real
// one is under 2 KB) is refused at the open, without waiting on it, with IoError{"open", ...,
// EINVAL, what it is}; other failures throw IoError too.
std::vector<std::string> ReadDropLines(const std::filesystem::path& path, size_t max_lines);

// Line n (from 1) with blanks and tabs trimmed at both ends; empty when the file is shorter.
std::string_view DropLine(const std::vector<std::string>& lines, size_t n);

// A whole number at the start of a trimmed line (optional sign, digits; what follows is ignored),
// saturated at the int64 range. Empty when the line holds none.
std::optional<int64_t> DropWholeNumber(std::string_view line);

// A number with an optional fraction ("2225.00", "-3", "1.5") times unit_ms, in milliseconds,
// saturated. Empty when the line holds none.
std::optional<int64_t> DropDurationMs(std::string_view line, int64_t unit_ms);

}  // namespace dwx
