#include "common/drop_file_lines.h"

#include <algorithm>
#include <limits>

#include "platform/file.h"

namespace dwx {

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Leading sign and digits: the sign and the whole part, saturated; empty without digits.
struct Leading {
  bool negative = false;
  int64_t whole = 0;
  size_t digits = 0;
  std::string_view rest;
};

Leading TakeWhole(std::string_view line) {
  Leading r;
  if (!line.empty() && (line.front() == '+' || line.front() == '-')) {
    r.negative = line.front() == '-';
    line.remove_prefix(1);
  }
  while (r.digits < line.size() && line[r.digits] >= '0' && line[r.digits] <= '9') {
    const int d = line[r.digits] - '0';
    // Tested before multiplying, so nothing overflows: after 922337203685477580 a digit 7 still
    // fits and gives exactly kMax, while an 8 saturates. Once at kMax the value stays there.
    r.whole = r.whole > (kMax - d) / 10 ? kMax : r.whole * 10 + d;
    ++r.digits;
  }
  r.rest = line.substr(r.digits);
  return r;
}

int64_t SaturatedProduct(int64_t a, int64_t b) { return a > kMax / b ? kMax : a * b; }

}  // namespace

void DropLineSplitter::EndLine() {
  if (Full()) return;
  lines_.push_back(std::move(current_));
  current_.clear();
  any_ = false;
}

void DropLineSplitter::Feed(std::string_view piece) {
  for (char c : piece) {
    if (Full()) return;
    if (after_cr_) {
      after_cr_ = false;
      if (c == '\n') continue;
    }
    if (c == '\r') {
      EndLine();
      after_cr_ = true;
    } else if (c == '\n') {
      EndLine();
    } else {
      any_ = true;
      // Characters past the cap are dropped but the line goes on to its real end, so later lines
      // keep their numbers.
      if (current_.size() < kDropLineCap) current_.push_back(c);
    }
  }
}

void DropLineSplitter::Finish() {
  if (any_) EndLine();
}

std::vector<std::string> SplitDropLines(std::string_view text, size_t max_lines) {
  DropLineSplitter splitter(max_lines);
  splitter.Feed(text);
  splitter.Finish();
  return std::move(splitter.lines());
}

std::vector<std::string> ReadDropLines(const std::filesystem::path& path, size_t max_lines) {
  File file(path, FileKind::kDropFile, File::Mode::Read);
  // No more than a drop file may hold, should it grow while it is read.
  const auto cap = static_cast<size_t>(RuleOf(FileKind::kDropFile).most_bytes);
  DropLineSplitter splitter(max_lines);
  char chunk[4096];
  size_t read = 0;
  while (!splitter.Full() && read < cap) {
    const size_t n = file.Read(chunk, std::min(sizeof chunk, cap - read));
    if (n == 0) break;
    read += n;
    splitter.Feed(std::string_view(chunk, n));
  }
  file.Close();
  splitter.Finish();
  return std::move(splitter.lines());
}

// The view points into lines and must not outlive it.
std::string_view DropLine(const std::vector<std::string>& lines, size_t n) {
  if (n == 0 || n > lines.size()) return {};
  std::string_view line = lines[n - 1];
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return line;
}

std::optional<int64_t> DropWholeNumber(std::string_view line) {
  const Leading r = TakeWhole(line);
  if (r.digits == 0) return std::nullopt;
  // The whole part is at most kMax, so negating it cannot overflow; the lowest result is -kMax.
  return r.negative ? -r.whole : r.whole;
}

std::optional<int64_t> DropDurationMs(std::string_view line, int64_t unit_ms) {
  const Leading r = TakeWhole(line);
  int64_t fraction_ms = 0;  // the fraction's share of one unit, to the millisecond
  size_t fraction_digits = 0;
  if (!r.rest.empty() && r.rest.front() == '.') {
    for (size_t i = 1; i < r.rest.size() && r.rest[i] >= '0' && r.rest[i] <= '9'; ++i) {
      ++fraction_digits;
      if (i <= 9)
        fraction_ms = fraction_ms * 10 + (r.rest[i] - '0');  // finer digits change nothing
    }
    int64_t divisor = 1;
    for (size_t i = 0; i < std::min<size_t>(fraction_digits, 9); ++i) divisor *= 10;
    // For "1.5" and a unit of 60000 the digits give 5 and the divisor is 10, so the share is 30000
    // and the total 90000.
    fraction_ms = fraction_ms * unit_ms / divisor;
  }
  // ".5" and "5." both count as numbers; a lone sign or point does not.
  if (r.digits == 0 && fraction_digits == 0) return std::nullopt;
  int64_t ms = SaturatedProduct(r.whole, unit_ms);
  ms = ms > kMax - fraction_ms ? kMax : ms + fraction_ms;
  // The sign goes on last, so that it covers the fraction too: "-1.5" is -90000, not -30000.
  return r.negative ? -ms : ms;
}

}  // namespace dwx
