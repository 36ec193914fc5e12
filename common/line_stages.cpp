#include "common/line_stages.h"

#include "common/colour_table.h"
#include "platform/cp437.h"

namespace dwx {

namespace {

constexpr char kColourCode = 0x03;
constexpr char kEsc = 0x1b;

}  // namespace

void ColourStage::EndSequence(std::string& out) {
  const bool colours = sequence_.size() > 2 && sequence_.back() == 'm';
  if (colours) attribute_.reset();
  if (!(colours && mode_ == ColourMode::Plain)) out += sequence_;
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
    } else if (ch == kColourCode) {
      after_code_ = true;
    } else if (ch == kEsc) {
      sequence_.push_back(ch);
    } else {
      out.push_back(ch);
    }
  }
  if (!out.empty()) below_.Write(out.data(), out.size());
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

int Utf8InputStage::Read(int timeout_ms) {
  for (;;) {
    int b;
    if (held_) {
      b = *held_;
      held_.reset();
    } else {
      b = below_.Read(timeout_ms);
    }
    if (b < 0x80) return b;  // ASCII, the end or a timeout
    int follow = 0;
    char32_t u = 0;
    if ((b & 0xE0) == 0xC0) {
      follow = 1;
      u = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      follow = 2;
      u = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      follow = 3;
      u = b & 0x07;
    } else {
      continue;  // a stray continuation byte or no UTF-8 at all
    }
    bool whole = true;
    for (int k = 0; k < follow; ++k) {
      const int c = below_.Read(kFollowMs);
      if (c == ByteSource::kEnd) return c;
      if (c < 0 || (c & 0xC0) != 0x80) {
        if (c >= 0) held_ = static_cast<uint8_t>(c);
        whole = false;
        break;
      }
      u = (u << 6) | static_cast<char32_t>(c & 0x3F);
    }
    if (!whole) continue;
    if (const std::optional<uint8_t> cp = UnicodeToCp437(u); cp && *cp >= 0x80) return *cp;
    // Characters outside code page 437's upper half (and ASCII written long) are dropped.
    if (timeout_ms >= 0 && !Ready()) return ByteSource::kTimeout;
  }
}

bool Utf8InputStage::Ready() { return held_.has_value() || below_.Ready(); }

OutputStages::OutputStages(ByteSink& below, ColourMode colour, Charset charset) : top_(&below) {
  if (charset == Charset::Utf8) top_ = &utf8_.emplace(*top_);
  if (colour != ColourMode::Wwiv) top_ = &colour_.emplace(*top_, colour);
}

LineStages StagesFor(const Session& session) {
  LineStages stages;
  const ColourMode colour = session.colour;
  const Charset charset = session.charset;
  if (colour != ColourMode::Wwiv || charset != Charset::Cp437) {
    stages.output = [colour, charset](ByteSink& below) -> std::unique_ptr<ByteSink> {
      return std::make_unique<OutputStages>(below, colour, charset);
    };
  }
  if (charset == Charset::Utf8) {
    stages.input = [](ByteSource& below) -> std::unique_ptr<ByteSource> {
      return std::make_unique<Utf8InputStage>(below);
    };
  }
  return stages;
}

}  // namespace dwx
