#include "vision/narrow_glyphs.h"

#include <string_view>

namespace dwx::vision {

namespace {

// For 0x00 to 0x1F and 0x80 to 0xFF: the stand-in, and after it whether it is a line-drawing
// code ('+'), or plain ASCII ('.'). Two characters per code.
constexpr std::string_view kLow =
    // 0x00 nul ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    " .o.o.*.`+*.*.*.*.o.o.o.o.*.*.*."
    // 0x10 ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼
    "++,+|.!.P.S.-.|.-+.+++,+m+-.-+.+";
constexpr std::string_view kHigh =
    // 0x80 Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "C.u.e.a.a.a.a.c.e.e.e.i.i.i.A.A."
    // 0x90 É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "E.a.A.o.o.o.u.u.y.O.U.c.}+Y.P.f."
    // 0xA0 á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    "a.i.o.u.n.N.a.o.?.-.-.%.%.!.<.>."
    // 0xB0 ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "a+a+a+x+u+u+u+k+k+u+x+k+j+j+j+k+"
    // 0xC0 └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "m+v+w+t+q+n+t+t+m+l+v+w+t+q+n+v+"
    // 0xD0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "v+w+w+m+m+l+l+n+n+j+l+0+0+0+0+0+"
    // 0xE0 α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "a.B.G.{+S.s.u.t.F.T.O.d.8.f.e.n."
    // 0xF0 ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ nbsp
    "=.g+z+y+|.|./.~.f+~+~+v.n.2.0+ .";
static_assert(kLow.size() == 64 && kHigh.size() == 256);

}  // namespace

NarrowGlyph NarrowGlyphFor(uint8_t c) {
  if (c >= 0x20 && c < 0x7F) return {static_cast<char>(c), false};
  if (c == 0x7F) return {'^', false};  // ⌂
  const std::string_view pair =
      c < 0x20 ? kLow.substr(c * 2u, 2) : kHigh.substr((c - 0x80u) * 2, 2);
  return {pair[0], pair[1] == '+'};
}

}  // namespace dwx::vision
