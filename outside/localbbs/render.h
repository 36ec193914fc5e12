#pragma once
// Renders door output as the BBS does: colour codes (0x03 and a digit) become ANSI colour
// sequences from the BBS's default colour table (common/colour_table.h), and every clear screen is
// followed by a cursor home (terminals of today clear without moving the cursor). For a local
// terminal also CP437 becomes UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace dwx::localbbs {

enum class RenderMode { Terminal, Relay };

struct RenderState {
  RenderMode mode = RenderMode::Terminal;
  uint8_t attribute = 7;
  bool after_colour_code = false;  // 0x03 seen, its character not yet
  std::string escape;              // an ANSI sequence being passed through
};

// Appends the rendering of door bytes to out; sequences may be split across calls.
void Render(RenderState& st, std::string_view bytes, std::string& out);

// At the end of the door's output: what is still held back, and the colours put back to normal.
void RenderEnd(RenderState& st, std::string& out);

}  // namespace dwx::localbbs
