#pragma once
// The race and tribe screens the creator and the sysop's editor share; each program gives its
// own words and does its own thing with the answer.

#include <string_view>

namespace dwx {

class Console;

// The five races and the prompt line under them; the digit typed, or 0 for any other key.
int AskRace(Console& con, std::string_view prompt);

// The eleven tribes, the gap line and "Which Tribe?", until a number of the tribe table is typed.
int AskTribe(Console& con, std::string_view gap_line);

}  // namespace dwx
