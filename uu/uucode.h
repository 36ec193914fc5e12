#pragma once
// Standard uuencoding: a "begin <mode> <name>" line, data lines of up to 45 bytes each led by a
// length character, a closing "`" line and "end". Zero six-bit values are written as '`';
// both '`' and ' ' are read as zero.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dwx::uucode {

inline constexpr size_t kBytesPerLine = 45;

// One data line for up to 45 bytes (no line end).
std::string EncodeLine(std::span<const uint8_t> bytes);

// A whole encoded file with CR LF line ends.
std::string EncodeAll(std::string_view data, std::string_view name, std::string_view mode = "644");

struct BeginLine {
  unsigned mode = 0;
  std::string name;
};

// "begin", blanks, octal mode, blanks, name (trailing blanks dropped). Nothing else is a begin
// line.
std::optional<BeginLine> ParseBegin(std::string_view line);

// A name that stays in the current directory: not empty, not "." or "..", no '/', '\\' or
// drive colon, no control characters.
bool IsPlainFileName(std::string_view name);

// Line-by-line decoding. Lines before the begin line are skipped; after the zero-length line
// the next line must be "end".
enum class DecodeStage { SeekingBegin, Data, AwaitEnd, Done, Failed };

struct DecodeState {
  DecodeStage stage = DecodeStage::SeekingBegin;
  BeginLine begin;
  std::string error;  // why decoding failed
};

// Feeds one line (LF removed; a trailing CR is dropped here). Decoded bytes are appended to out.
void FeedLine(DecodeState& state, std::string_view line, std::string& out);

// The message for input that ended before decoding was done.
std::string EndOfInputError(const DecodeState& state);

struct Decoded {
  bool ok = false;
  std::string name;
  std::string data;
  std::string error;
};

// Decodes a whole text (LF or CR LF line ends).
Decoded DecodeAll(std::string_view text);

}  // namespace dwx::uucode
