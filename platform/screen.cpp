/*
 * Builds one string that repaints the screen without line feeds, since each row starts with a
 * cursor move, and that ends with colours reset and the cursor home.
 */
#include "platform/screen.h"

#include <string>

#include "platform/cp437.h"

namespace dwx {

namespace {

// PC colour bits (blue 1, green 2, red 4) as the ANSI colour number (red 1, green 2, blue 4).
int AnsiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

// The leading 0 clears bold and blink left by the previous cell: 0x1F gives ESC[0;37;44;1m, white
// on blue with bold.
void AppendAttribute(std::string& out, uint8_t attr) {
  out += "\x1b[0;3";
  out += static_cast<char>('0' + AnsiColour(attr & 7));
  out += ";4";
  out += static_cast<char>('0' + AnsiColour((attr >> 4) & 7));
  if (attr & 0x08) out += ";1";
  if (attr & 0x80) out += ";5";
  out += 'm';
}

}  // namespace

std::string ScreenText(const ScreenImage& image) {
  std::string text;
  text.reserve(16000);
  for (int row = 0; row < 25; ++row) {
    text += "\x1b[" + std::to_string(row + 1) + ";1H";
    // No attribute equals -1, so each row sets its colours afresh.
    int last_attr = -1;
    for (int col = 0; col < 80; ++col) {
      uint8_t ch = image[static_cast<size_t>((row * 80 + col) * 2)];
      uint8_t attr = image[static_cast<size_t>((row * 80 + col) * 2 + 1)];
      if (attr != last_attr) {
        AppendAttribute(text, attr);
        last_attr = attr;
      }
      // A zero cell becomes a space so that it still fills its column.
      AppendUtf8(text, ch == 0 ? U' ' : Cp437ToUnicode(ch));
    }
  }
  text += "\x1b[0m\x1b[H";
  return text;
}

}  // namespace dwx
