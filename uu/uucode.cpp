#include "uu/uucode.h"

namespace dwx::uucode {
namespace {

char Encode6(unsigned v) {
  v &= 0x3F;
  return v == 0 ? '`' : static_cast<char>(' ' + v);
}

// A character of the encoding: ' ' to '`'. Returns its six-bit value or -1.
int Decode6(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u < ' ' || u > '`') return -1;
  return (u - ' ') & 0x3F;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

void DecodeDataLine(DecodeState& state, std::string_view line, std::string& out) {
  if (line.empty()) {  // the closing " " line with its blank stripped in transit
    state.stage = DecodeStage::AwaitEnd;
    return;
  }
  int n = Decode6(line[0]);
  if (n < 0) {
    state.stage = DecodeStage::Failed;
    state.error = "invalid length character in data line";
    return;
  }
  if (n == 0) {
    state.stage = DecodeStage::AwaitEnd;
    return;
  }
  auto count = static_cast<size_t>(n);
  if (count > kBytesPerLine) {
    state.stage = DecodeStage::Failed;
    state.error = "length character above 45 in data line";
    return;
  }
  std::string_view body = line.substr(1);
  // The characters must carry every bit of the bytes the length promises; only the padding bits
  // of the last group may be missing (they are zero). A shorter line was cut.
  if (body.size() < (count * 4 + 2) / 3) {
    state.stage = DecodeStage::Failed;
    state.error = "data line shorter than its length";
    return;
  }
  size_t needed = (count + 2) / 3 * 4;
  unsigned group[4];
  size_t produced = 0;
  for (size_t g = 0; g < needed; g += 4) {
    for (size_t k = 0; k < 4; ++k) {
      size_t i = g + k;
      int v = i < body.size() ? Decode6(body[i]) : 0;
      if (v < 0) {
        state.stage = DecodeStage::Failed;
        state.error = "invalid character in data line";
        return;
      }
      group[k] = static_cast<unsigned>(v);
    }
    uint8_t bytes[3] = {
        static_cast<uint8_t>((group[0] << 2) | (group[1] >> 4)),
        static_cast<uint8_t>(((group[1] & 0x0F) << 4) | (group[2] >> 2)),
        static_cast<uint8_t>(((group[2] & 0x03) << 6) | group[3]),
    };
    for (size_t k = 0; k < 3 && produced < count; ++k, ++produced) {
      out.push_back(static_cast<char>(bytes[k]));
    }
  }
}

}  // namespace

std::string EncodeLine(std::span<const uint8_t> bytes) {
  size_t n = bytes.size() < kBytesPerLine ? bytes.size() : kBytesPerLine;
  std::string line;
  line.reserve(1 + (n + 2) / 3 * 4);
  line.push_back(Encode6(static_cast<unsigned>(n)));
  for (size_t i = 0; i < n; i += 3) {
    unsigned b0 = bytes[i];
    unsigned b1 = i + 1 < n ? bytes[i + 1] : 0u;
    unsigned b2 = i + 2 < n ? bytes[i + 2] : 0u;
    line.push_back(Encode6(b0 >> 2));
    line.push_back(Encode6(((b0 & 0x03) << 4) | (b1 >> 4)));
    line.push_back(Encode6(((b1 & 0x0F) << 2) | (b2 >> 6)));
    line.push_back(Encode6(b2));
  }
  return line;
}

std::string EncodeAll(std::string_view data, std::string_view name, std::string_view mode) {
  std::string text = "begin ";
  text.append(mode).append(" ").append(name).append("\r\n");
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  for (size_t i = 0; i < bytes.size(); i += kBytesPerLine) {
    text.append(EncodeLine(bytes.subspan(i))).append("\r\n");
  }
  text.append("`\r\nend\r\n");
  return text;
}

std::optional<BeginLine> ParseBegin(std::string_view line) {
  constexpr std::string_view kBegin = "begin";
  if (line.substr(0, kBegin.size()) != kBegin) return std::nullopt;
  size_t i = kBegin.size();
  if (i >= line.size() || !IsBlank(line[i])) return std::nullopt;
  while (i < line.size() && IsBlank(line[i])) ++i;
  BeginLine begin;
  size_t digits = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '7') {
    begin.mode = (begin.mode << 3) | static_cast<unsigned>(line[i] - '0');
    ++i;
    if (++digits > 6) return std::nullopt;
  }
  if (digits == 0 || i >= line.size() || !IsBlank(line[i])) return std::nullopt;
  while (i < line.size() && IsBlank(line[i])) ++i;
  begin.name = std::string(TrimRight(line.substr(i)));
  if (begin.name.empty()) return std::nullopt;
  return begin;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 32 || u == 127) return false;
  }
  return true;
}

void FeedLine(DecodeState& state, std::string_view line, std::string& out) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  switch (state.stage) {
    case DecodeStage::SeekingBegin:
      if (auto begin = ParseBegin(line)) {
        state.begin = std::move(*begin);
        state.stage = DecodeStage::Data;
      }
      return;
    case DecodeStage::Data:
      if (TrimRight(line) == "end") {  // some encoders leave out the zero-length line
        state.stage = DecodeStage::Done;
        return;
      }
      DecodeDataLine(state, line, out);
      return;
    case DecodeStage::AwaitEnd:
      if (TrimRight(line) == "end") {
        state.stage = DecodeStage::Done;
      } else {
        state.stage = DecodeStage::Failed;
        state.error = "no \"end\" line after the data";
      }
      return;
    case DecodeStage::Done:
    case DecodeStage::Failed:
      return;
  }
}

std::string EndOfInputError(const DecodeState& state) {
  switch (state.stage) {
    case DecodeStage::SeekingBegin:
      return "no \"begin\" line";
    case DecodeStage::Data:
    case DecodeStage::AwaitEnd:
      return "the data ends before the \"end\" line";
    case DecodeStage::Done:
      return {};
    case DecodeStage::Failed:
      return state.error;
  }
  return {};
}

Decoded DecodeAll(std::string_view text) {
  DecodeState state;
  Decoded result;
  while (!text.empty() && state.stage != DecodeStage::Done && state.stage != DecodeStage::Failed) {
    size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
    FeedLine(state, line, result.data);
  }
  result.name = state.begin.name;
  result.ok = state.stage == DecodeStage::Done;
  if (!result.ok) result.error = EndOfInputError(state);
  return result;
}

}  // namespace dwx::uucode
