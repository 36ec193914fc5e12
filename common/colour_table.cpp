/*
 * Maps single colour codes to PC text attributes, and a change between two attributes to one ANSI
 * sequence that both public builders get from Sequence, with or without a reset in front.
 */
#include "common/colour_table.h"

namespace dwx {

namespace {

constexpr uint8_t kColourTable[10] = {7, 11, 14, 5, 31, 2, 12, 9, 6, 3};
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // blue and red swap places

std::string Sequence(uint8_t from, uint8_t to, bool reset) {
  const int fg = to & 7, bg = (to >> 4) & 7;
  std::string parts;
  auto add = [&parts](int n) {
    if (!parts.empty()) parts += ';';
    parts += std::to_string(n);
  };
  // A reset wipes the colours too, so both follow it even when unchanged: 0x07 to 0x0F gives
  // 0;37;40;1.
  if (reset) add(0);
  if (reset || fg != (from & 7)) add(30 + kPcToAnsi[fg]);
  if (reset || bg != ((from >> 4) & 7)) add(40 + kPcToAnsi[bg]);
  if (reset && (to & 0x08)) add(1);
  if (reset && (to & 0x80)) add(5);
  return "\x1b[" + parts + "m";
}

}  // namespace

uint8_t ColourCodeAttribute(char code) {
  return code >= '0' && code <= '9' ? kColourTable[code - '0'] : 7;
}

std::string AttributeChange(uint8_t from, uint8_t to) {
  if (from == to) return {};
  // Equal attributes have left above, so without a reset at least one colour differs and the list
  // is not empty; ESC[m would itself be a reset.
  return Sequence(from, to, ((from ^ to) & 0x88) != 0);
}

std::string AttributeSet(uint8_t to) { return Sequence(to, to, true); }

}  // namespace dwx
