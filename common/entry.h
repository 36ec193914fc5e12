#pragma once
// The entry conventions of the creator and the editor: keys, texts, and the two ways of reading
// numbers. Parsers are separate from the readers so they can be tested and fuzzed alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dwx {

class Console;

// One key without echo, upper-cased. A cursor or function key (0 and its scan code) is taken
// whole and comes back as 0, so its scan code is never mistaken for a letter.
uint8_t KeyEntry(Console& con);

// One line, echoed; the first cap characters are kept.
std::string TextEntry(Console& con, size_t cap);

// Line number entry: leading spaces skipped, an optional sign and decimal digits; anything else,
// an empty line, or a value outside the 16-bit range gives 0.
int16_t ParseLineNumber(std::string_view line);
int16_t LineNumberEntry(Console& con);

// Value number entry: blanks (spaces, tabs) before the number are skipped, and an empty line makes
// the reader wait for the next one; the number is the text up to the next blank, with an optional
// sign, in the 16-bit range. ParseValueNumber gives nothing for a blank line or a text that is not
// such a number; ValueNumberEntry then writes scolding (when not empty) and waits for the next
// line.
std::optional<int16_t> ParseValueNumber(std::string_view line);
bool IsBlankLine(std::string_view line);
int16_t ValueNumberEntry(Console& con, std::string_view scolding = {});

// The pause: "^C3[PAUSE]" without a line end, then one key (a whole cursor key), discarded.
void Pause(Console& con);

}  // namespace dwx
