/*
 * Splits a help text into lines through a small buffer, which Peek refills when it is used up.
 */
#include "door/help_file.h"

namespace dwx {

namespace {
constexpr int kCtrlZ = 0x1A;
}

int HelpFile::Peek() {
  if (pos_ == size_) {
    size_ = file_.Read(buffer_, sizeof buffer_);
    pos_ = 0;
    if (size_ == 0) return -1;
  }
  return static_cast<unsigned char>(buffer_[pos_]);
}

bool HelpFile::AtEnd() {
  const int c = Peek();
  return c < 0 || c == kCtrlZ;
}

void HelpFile::ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    const int c = Peek();
    if (c < 0 || c == kCtrlZ) return;
    ++pos_;
    if (c == '\n') return;
    if (c == '\r') {
      // This Peek may load the next block, so a CR LF pair split between two blocks still ends one
      // line.
      if (Peek() == '\n') ++pos_;
      return;
    }
    if (line.size() < kMaxLine) line.push_back(static_cast<char>(c));
  }
}

}  // namespace dwx
