#pragma once
// Renders door output as the BBS does: colour codes (0x03 and a digit) become ANSI colour
// sequences from the BBS's default colour table. For a local terminal also CP437 becomes UTF-8
// and every clear screen is followed by a cursor home.

#include <cstdint>
#include <string>
#include <string_view>

namespace dwx::localbbs {

enum class RenderMode { Terminal, Relay };

// The ANSI sequence that takes the terminal from PC text attribute from to to; empty when equal.
std::string AttributeChange(uint8_t from, uint8_t to);

// The BBS's default colour table for codes 0 to 9, as PC text attributes.
uint8_t ColourCodeAttribute(int code);

struct RenderState {
  RenderMode mode = RenderMode::Terminal;
  uint8_t attribute = 7;
  bool after_colour_code = false;  // 0x03 seen, its character not yet
  std::string escape;              // an ANSI sequence being passed through (terminal mode)
};

// Appends the rendering of door bytes to out; sequences may be split across calls.
void Render(RenderState& st, std::string_view bytes, std::string& out);

// At the end of the door's output: what is still held back, and the colours put back to normal.
void RenderEnd(RenderState& st, std::string& out);

}  // namespace dwx::localbbs
