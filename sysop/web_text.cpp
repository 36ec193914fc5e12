/*
 * Walks the text one byte at a time, replacing each byte by its escape or its UTF-8 form.
 * JsonString adds the surrounding quotes itself, and a zero byte ends neither loop.
 */
#include "sysop/web_text.h"

#include <cstdint>

#include "platform/cp437.h"

namespace dwx {

std::string HtmlText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char ch : cp437) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += Cp437ToUtf8(std::string_view(&ch, 1));
    }
  }
  return out;
}

std::string JsonString(std::string_view cp437) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : cp437) {
    // Plain char may be signed: as uint8_t the byte 0xE1 is 225 and not -31, so the range tests
    // below sort it correctly.
    const auto c = static_cast<uint8_t>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 32 || c == 127) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c < 127) {
      out += ch;
    } else {
      AppendUtf8(out, Cp437ToUnicode(c));
    }
  }
  out += '"';
  return out;
}

}  // namespace dwx
