#include "common/line_stages.h"

#include <algorithm>
#include <string_view>

#include "common/colour_table.h"
#include "platform/cp437.h"

namespace dwx {

namespace {

constexpr char kColourCode = 0x03;
constexpr char kEsc = 0x1b;
constexpr std::string_view kClearScreen = "\x1b[2J";

// What a screen reader gets for a code page 437 byte of 128..255: the byte, or a plain stand-in
// for the shade, box and block characters.
char ScreenReaderChar(uint8_t c) {
  if (c == 0xC4 || c == 0xCD) return '-';                              // ─ ═
  if ((c >= 0xB0 && c <= 0xDF) || c == 0xFE || c == 0xFF) return ' ';  // ░▒▓ │┼╬ █▄▌▐▀ ■ nbsp
  return static_cast<char>(c);
}

// The column (1-based) of a cursor position's parameters "row;column", or 1 without one.
int PositionColumn(std::string_view params) {
  const size_t semi = params.find(';');
  if (semi == std::string_view::npos) return 1;
  int column = 0;
  for (char ch : params.substr(semi + 1)) {
    if (ch < '0' || ch > '9') break;
    // The cap bounds the padding a huge number could ask for. "5;12" gives 12, and "5;" leaves 0,
    // which counts as column 1.
    column = std::min(column * 10 + (ch - '0'), 999);
  }
  return std::max(column, 1);
}

// The characters a frame of dots, dashes and box lines is drawn with (box lines as the screen
// reader's stand-ins for them).
bool IsFrameChar(char c) {
  return c == '.' || c == ':' || c == '-' || c == '=' || c == '_' || c == '*' || c == '|' ||
         c == '+' || c == '~';
}

// A line of nothing but frame characters (at least three) and blanks: a screen reader would read
// out every dot.
bool IsFrameLine(std::string_view line) {
  int frame = 0;
  for (char c : line) {
    if (IsFrameChar(c))
      ++frame;
    else if (c != ' ' && c != '\r' && c != '\n')
      return false;
  }
  return frame >= 3;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Each word with a menu key in it, "<C>reate" or "Re<n>ame", as "C, Create" and "N, Rename": the
// key and the word both spoken. A key that is no letter stands before the rest ("<+>Next" is
// "+, Next"), and a key alone is followed by a comma ("<#> of" is "#, of").
std::string SpokenKeys(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\r' || text[i] == '\n') {
      out += text[i++];
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\r' && text[end] != '\n') ++end;
    const std::string_view word = text.substr(i, end - i);
    const size_t open = word.find('<');
    if (open == std::string_view::npos || open + 2 >= word.size() || word[open + 2] != '>') {
      out += word;
    } else {
      const char key = word[open + 1];
      const std::string before(word.substr(0, open)), after(word.substr(open + 3));
      out += static_cast<char>(key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key);
      out += ',';
      if (IsLetter(key) && !(before.empty() && after.empty()))
        out += " " + before + std::string(1, key) + after;
      else if (!(before + after).empty())
        out += " " + before + after;
    }
    i = end;
  }
  return out;
}

// What the screen reader gets of a flush's text: frame lines left out, menu keys spoken.
std::string Spoken(std::string_view text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    const size_t newline = text.find('\n', start);
    const size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    const std::string_view line = text.substr(start, end - start);
    if (newline == std::string_view::npos || !IsFrameLine(line)) out += SpokenKeys(line);
    start = end;
  }
  return out;
}

}  // namespace

void ColourStage::EndSequence(std::string& out) {
  const bool colours = sequence_.size() > 2 && sequence_.back() == 'm';
  // The program's own colours make the current attribute unknown, so the next colour code has to
  // set it in full instead of sending a change.
  if (colours) attribute_.reset();
  if (!(colours && mode_ == ColourMode::Plain)) out += sequence_;
  if (sequence_ == kClearScreen) out += "\x1b[H";
  sequence_.clear();
}

void ColourStage::Write(const char* data, size_t size) {
  std::string out;
  out.reserve(size + 16);
  for (size_t i = 0; i < size; ++i) {
    const char ch = data[i];
    const auto c = static_cast<uint8_t>(ch);
    if (after_code_) {
      after_code_ = false;
      if (mode_ == ColourMode::Ansi) {
        const uint8_t to = ColourCodeAttribute(ch);
        out += attribute_ ? AttributeChange(*attribute_, to) : AttributeSet(to);
        attribute_ = to;
      }
    } else if (!sequence_.empty()) {
      sequence_.push_back(ch);
      const bool done = sequence_.size() == 2 ? ch != '[' : (c >= 0x40 && c <= 0x7E);
      if (done || sequence_.size() > kMaxSequence) EndSequence(out);
    } else if (ch == kColourCode && mode_ != ColourMode::Wwiv) {
      after_code_ = true;
    } else if (ch == kEsc) {
      sequence_.push_back(ch);
    } else {
      out.push_back(ch);
    }
  }
  if (!out.empty()) below_.Write(out.data(), out.size());
}

// Keeps column_ in step with what is sent, because EndSequence works out its padding from it. A
// tab takes column 3 to 8 and column 8 to 16.
void ScreenReaderStage::Put(std::string& out, char c) {
  out.push_back(c);
  fresh_ = false;
  if (c == '\r' || c == '\n')
    column_ = 0;
  else if (c == '\b')
    column_ = std::max(column_ - 1, 0);
  else if (c == '\t')
    column_ = (column_ / 8 + 1) * 8;
  else if (c != '\a')
    ++column_;
}

void ScreenReaderStage::EndSequence(std::string& out) {
  const char final_byte = sequence_.back();
  if (sequence_ == kClearScreen) {
    // An open line is ended first, so that the second line end makes the blank line; at column 0
    // one is enough.
    if (column_ > 0 || fresh_) out += "\r\n";
    out += "\r\n";
    column_ = 0;
    fresh_ = false;
  } else if (sequence_.size() >= 3 && (final_byte == 'H' || final_byte == 'f')) {
    const int to = PositionColumn(std::string_view(sequence_).substr(2, sequence_.size() - 3));
    // The row is ignored. With column_ at 10 a move to column 5 gives one space, and with column_
    // at 3 a move to column 10 gives six; a home at column 0 adds nothing.
    if (to == 1 && column_ > 0) {
      Put(out, '\r');
      Put(out, '\n');
    } else if (column_ >= to - 1 && column_ > 0) {
      Put(out, ' ');  // back on the same line: the words stay apart
    }
    while (column_ < to - 1) Put(out, ' ');
  }
  sequence_.clear();
}

void ScreenReaderStage::Write(const char* data, size_t size) {
  std::string out;
  out.reserve(size + 16);
  for (size_t i = 0; i < size; ++i) {
    const char ch = data[i];
    const auto c = static_cast<uint8_t>(ch);
    if (sequence_.size() == 1 && ch != '[') sequence_.clear();  // a lone ESC; this byte is text
    if (after_code_) {
      after_code_ = false;
    } else if (!sequence_.empty()) {
      sequence_.push_back(ch);
      if (sequence_.size() > 2 && c >= 0x40 && c <= 0x7E) {
        EndSequence(out);
      } else if (sequence_.size() > kMaxSequence) {
        sequence_.clear();
      }
    } else if (ch == kColourCode) {
      after_code_ = true;
    } else if (ch == kEsc) {
      sequence_.push_back(ch);
    } else if (c >= 0x80) {
      Put(out, ScreenReaderChar(c));
    } else if (c >= 0x20 && c != 0x7F) {
      Put(out, ch);
    } else if (ch == '\r' || ch == '\n' || ch == '\b' || ch == '\t' || ch == '\a') {
      Put(out, ch);
    }
  }
  // Whole lines go on; the line under way waits for its end or the line's flush.
  line_ += out;
  const size_t whole = line_.rfind('\n');
  if (whole == std::string::npos) return;
  const std::string spoken = Spoken(std::string_view(line_).substr(0, whole + 1));
  line_.erase(0, whole + 1);
  if (!spoken.empty()) below_.Write(spoken.data(), spoken.size());
}

void ScreenReaderStage::Flush() {
  const std::string spoken = Spoken(line_);
  line_.clear();
  if (!spoken.empty()) below_.Write(spoken.data(), spoken.size());
  below_.Flush();
}

void Utf8OutputStage::Write(const char* data, size_t size) {
  std::string out;
  out.reserve(size + size / 2);
  for (size_t i = 0; i < size; ++i) {
    const auto c = static_cast<uint8_t>(data[i]);
    if (c < 0x80) {
      out.push_back(data[i]);
    } else {
      AppendUtf8(out, Cp437ToUnicode(c));
    }
  }
  below_.Write(out.data(), out.size());
}

namespace {

// The continuation bytes a UTF-8 lead byte wants, and the range its first one must be in for a
// well-formed character (no overlong form, no surrogate, nothing past U+10FFFF); 0 for a byte
// that leads no character.
int FollowBytes(int lead, int& low, int& high) {
  low = 0x80;
  high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    return 2;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    return 3;
  }
  return 0;
}

}  // namespace

int Utf8InputStage::Read(int timeout_ms) {
  for (;;) {
    if (!held_.empty()) {
      const auto b = static_cast<uint8_t>(held_.front());
      held_.erase(0, 1);
      return b;
    }
    if (ended_) return ByteSource::kEnd;
    const int b = below_.Read(timeout_ms);
    if (b < 0x80) return b;  // ASCII, the end or a timeout
    int low = 0, high = 0;
    const int follow = FollowBytes(b, low, high);
    if (follow == 0) return b;  // code page 437
    char32_t u = static_cast<char32_t>(b & (0x3F >> follow));
    std::string read(1, static_cast<char>(b));
    bool whole = true;
    for (int k = 0; k < follow; ++k) {
      const int c = below_.Read(kFollowMs);
      if (c == ByteSource::kEnd) ended_ = true;
      if (c >= 0) read.push_back(static_cast<char>(c));
      if (c < low || c > high) {
        whole = false;
        break;
      }
      low = 0x80;
      high = 0xBF;
      u = (u << 6) | static_cast<char32_t>(c & 0x3F);
    }
    if (!whole) {  // no UTF-8: the bytes are code page 437, the first now, the rest in turn
      held_ = read.substr(1);
      return b;
    }
    if (const std::optional<uint8_t> cp = UnicodeToCp437(u); cp && *cp >= 0x80) return *cp;
    if (timeout_ms >= 0 && !Ready()) return ByteSource::kTimeout;
  }
}

bool Utf8InputStage::Ready() { return !held_.empty() || ended_ || below_.Ready(); }

OutputStages::OutputStages(ByteSink& below, ColourMode colour, Charset charset, bool screen_reader,
                           bool home_in_wwiv)
    : top_(&below) {
  if (charset == Charset::Utf8) top_ = &utf8_.emplace(*top_);
  if (screen_reader)
    top_ = &screen_reader_.emplace(*top_);
  else if (colour != ColourMode::Wwiv || home_in_wwiv)
    top_ = &colour_.emplace(*top_, colour);
}

LineStages StagesFor(const Session& session) {
  LineStages stages;
  const ColourMode colour = session.colour;
  const Charset charset = session.charset;
  const bool screen_reader = session.screen_reader;
  // Asked for by name, the codes go as they are but the screens start at the top: a BBS that
  // turns the codes into colours passes the clear screen on bare.
  const bool home = colour == ColourMode::Wwiv && session.colour_by_option;
  if (colour != ColourMode::Wwiv || charset != Charset::Cp437 || screen_reader || home) {
    stages.output = [colour, charset, screen_reader,
                     home](ByteSink& below) -> std::unique_ptr<ByteSink> {
      return std::make_unique<OutputStages>(below, colour, charset, screen_reader, home);
    };
  }
  if (session.typed_utf8) {
    stages.input = [](ByteSource& below) -> std::unique_ptr<ByteSource> {
      return std::make_unique<Utf8InputStage>(below);
    };
  }
  return stages;
}

}  // namespace dwx
