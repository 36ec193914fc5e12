#include "outside/localbbs/render.h"

#include "platform/screen.h"

namespace dwx::localbbs {

namespace {

constexpr uint8_t kColourTable[10] = {7, 11, 14, 5, 31, 2, 12, 9, 6, 3};
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // blue and red swap places
constexpr char kColourCode = 0x03;
constexpr char kEsc = 0x1b;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Control bytes a terminal acts on; the other ones below 32 are CP437 glyphs in BBS text.
bool IsTerminalControl(uint8_t c) {
  return c == 0 || c == 7 || c == 8 || c == 9 || c == 10 || c == 12 || c == 13 || c == 27;
}

void PutText(const RenderState& st, uint8_t c, std::string& out) {
  if (st.mode == RenderMode::Terminal && (c >= 128 || (c < 32 && !IsTerminalControl(c))))
    AppendUtf8(out, Cp437ToUnicode(c));
  else
    out.push_back(static_cast<char>(c));
}

void SetAttribute(RenderState& st, uint8_t attribute, std::string& out) {
  out += AttributeChange(st.attribute, attribute);
  st.attribute = attribute;
}

}  // namespace

uint8_t ColourCodeAttribute(int code) { return kColourTable[code]; }

std::string AttributeChange(uint8_t from, uint8_t to) {
  if (from == to) return {};
  const bool reset = ((from ^ to) & 0x88) != 0;
  const int fg = to & 7, bg = (to >> 4) & 7;
  std::string parts;
  auto add = [&parts](int n) {
    if (!parts.empty()) parts += ';';
    parts += std::to_string(n);
  };
  if (reset) add(0);
  if (reset || fg != (from & 7)) add(30 + kPcToAnsi[fg]);
  if (reset || bg != ((from >> 4) & 7)) add(40 + kPcToAnsi[bg]);
  if (reset && (to & 0x08)) add(1);
  if (reset && (to & 0x80)) add(5);
  return "\x1b[" + parts + "m";
}

void Render(RenderState& st, std::string_view bytes, std::string& out) {
  for (char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    if (st.after_colour_code) {
      st.after_colour_code = false;
      SetAttribute(st, ch >= '0' && ch <= '9' ? kColourTable[ch - '0'] : 7, out);
    } else if (!st.escape.empty()) {
      st.escape.push_back(ch);
      const bool done = st.escape.size() == 2 ? ch != '[' : (c >= 0x40 && c <= 0x7E);
      if (done || st.escape.size() > 32) {
        out += st.escape;
        if (st.escape == "\x1b[2J") out += "\x1b[H";  // today's terminals clear without homing
        st.escape.clear();
      }
    } else if (ch == kColourCode) {
      st.after_colour_code = true;
    } else if (ch == kEsc && st.mode == RenderMode::Terminal) {
      st.escape.push_back(ch);
    } else {
      PutText(st, c, out);
    }
  }
}

void RenderEnd(RenderState& st, std::string& out) {
  if (st.after_colour_code) out.push_back(kColourCode);  // a trailing 0x03 is shown as it is
  st.after_colour_code = false;
  out += st.escape;
  st.escape.clear();
  if (st.mode == RenderMode::Terminal && st.attribute != 7) out += "\x1b[0m";
  st.attribute = 7;
}

}  // namespace dwx::localbbs
