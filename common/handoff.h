#pragma once
// The access-restriction hand-off: NUMBER.DAT for ARGRANT.EXE / ARREVOKE.EXE, which set or clear
// the game's letter in the BBS user list.

#include <array>
#include <cstdint>

#include "common/config.h"

namespace dwx {

class Console;

enum class HandOffMode { Grant, Revoke };

// "A".."P" give 0..15, anything else 0.
int16_t LetterIndex(const std::string& ar_letter);
// NetworkNode as a decimal number; 0 when it is not one.
int16_t NodeNumber(const std::string& network_node);
// The 6 bytes of NUMBER.DAT.
std::array<uint8_t, 6> EncodeNumberDat(int16_t user_number, const ConfigRecord& cfg);

// The caller has tested the gate (UseAr == 0). Looks for the program in GamePath; when present,
// writes NUMBER.DAT in the current directory, runs the program with DataPath + "\USER.LST" and
// removes NUMBER.DAT (already gone is no failure). Output is flushed before the program starts.
void AccessHandOff(Console& con, const ConfigRecord& cfg, HandOffMode mode, int16_t user_number);

}  // namespace dwx
