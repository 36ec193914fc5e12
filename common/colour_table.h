#pragma once
// The BBS's colours: what a colour code (byte 3 and a digit) stands for, and the ANSI sequence
// that puts a PC text attribute on a caller's terminal.

#include <cstdint>
#include <string>

namespace dwx {

// The BBS's default colour table for codes 0 to 9, as PC text attributes; any other code
// character stands for attribute 7.
uint8_t ColourCodeAttribute(char code);

// The ANSI sequence that takes the terminal from PC text attribute from to to; empty when equal.
// A change of the bright or blink bit starts with a reset.
std::string AttributeChange(uint8_t from, uint8_t to);

// The ANSI sequence that sets attribute to whatever the terminal showed before (reset first).
std::string AttributeSet(uint8_t to);

}  // namespace dwx
