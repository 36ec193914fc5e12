#include "vision/keys.h"

#include <cctype>
#include <cstring>

namespace dwx::vision {

namespace {
constexpr const char* kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr uint8_t kRowScan[] = {0x10, 0x1E, 0x2C};
}  // namespace

uint8_t ScanCodeOf(char c) {
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int r = 0; r < 3; ++r) {
    if (const char* p = std::strchr(kRows[r], u); p && u != 0)
      return static_cast<uint8_t>(kRowScan[r] + (p - kRows[r]));
  }
  if (u >= '1' && u <= '9') return static_cast<uint8_t>(0x02 + (u - '1'));
  if (u == '0') return 0x0B;
  if (u == ' ') return 0x39;
  return 0;
}

uint16_t AltCode(char letter) {
  if (!std::isalpha(static_cast<unsigned char>(letter))) return 0;
  return static_cast<uint16_t>(ScanCodeOf(letter) << 8);
}

char AltLetter(uint16_t code) {
  if (CharOf(code) != 0) return 0;
  for (char c = 'A'; c <= 'Z'; ++c)
    if (AltCode(c) == code) return c;
  return 0;
}

uint16_t KeyForChar(uint8_t c) {
  switch (c) {
    case 0x09:
      return key::Tab;
    case 0x0D:
    case 0x0A:
      return key::Enter;
    case 0x1B:
      return key::Esc;
    case 0x08:
    case 0x7F:
      return key::Backspace;
    default:
      break;
  }
  if (c < 0x20 || c > 0x7E) return c;
  return static_cast<uint16_t>((ScanCodeOf(static_cast<char>(c)) << 8) | c);
}

uint16_t CtrlToArrow(uint16_t code) {
  switch (CharOf(code)) {
    case 0x13:
      return key::Left;
    case 0x04:
      return key::Right;
    case 0x05:
      return key::Up;
    case 0x18:
      return key::Down;
    case 0x01:
      return key::Home;
    case 0x06:
      return key::End;
    case 0x07:
      return key::Del;
    case 0x16:
      return key::Ins;
    case 0x08:
      return key::Backspace;
    default:
      return code;
  }
}

}  // namespace dwx::vision
