/*
 * Works byte by byte: a byte is the character of a pending colour code, part of a pending escape
 * sequence, the start of either, or text. What is pending lives in RenderState, so a sequence cut
 * by a read boundary resumes at the next Render call. RenderEnd must come last: it puts out what
 * is still held and resets all but the mode.
 */
#include "outside/localbbs/render.h"

#include "common/colour_table.h"
#include "platform/cp437.h"

namespace dwx::localbbs {

namespace {

constexpr char kColourCode = 0x03;
constexpr char kEsc = 0x1b;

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

void Render(RenderState& st, std::string_view bytes, std::string& out) {
  for (char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    if (st.after_colour_code) {
      st.after_colour_code = false;
      SetAttribute(st, ColourCodeAttribute(ch), out);
    } else if (!st.escape.empty()) {
      st.escape.push_back(ch);
      // The length is tested first because '[' itself lies in the final-byte range: ESC [ 2 J must
      // end at J, not at the bracket, while ESC 7 ends at once.
      const bool done = st.escape.size() == 2 ? ch != '[' : (c >= 0x40 && c <= 0x7E);
      if (done || st.escape.size() > 32) {
        out += st.escape;
        if (st.escape == "\x1b[2J") out += "\x1b[H";  // today's terminals clear without homing
        st.escape.clear();
      }
    } else if (ch == kColourCode) {
      st.after_colour_code = true;
    } else if (ch == kEsc) {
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
