#pragma once
// The framework's key codes: the scan code in the high byte, the character in the low byte.

#include <cstdint>

#include "platform/scan_codes.h"

namespace dwx::vision {

// The key code of a key without a character.
constexpr uint16_t ScanKey(uint8_t scan_code) { return static_cast<uint16_t>(scan_code << 8); }

namespace key {
constexpr uint16_t F1 = ScanKey(scan::F1), F2 = ScanKey(scan::F2), F3 = ScanKey(scan::F3),
                   F4 = ScanKey(scan::F4), F5 = ScanKey(scan::F5), F6 = ScanKey(scan::F6),
                   F7 = ScanKey(scan::F7), F8 = ScanKey(scan::F8), F9 = ScanKey(scan::F9),
                   F10 = ScanKey(scan::F10);
constexpr uint16_t AltX = 0x2D00, AltO = 0x1800, AltC = 0x2E00, AltY = 0x1500, AltN = 0x3100,
                   AltI = 0x1700, AltF = 0x2100;
constexpr uint16_t Tab = 0x0F09, ShiftTab = 0x0F00, Enter = 0x1C0D, Esc = 0x011B,
                   Backspace = 0x0E08, Space = 0x3920, AltSpace = 0x0200, CtrlY = 0x0019;
constexpr uint16_t Ins = ScanKey(scan::Ins), Del = ScanKey(scan::Del), Up = ScanKey(scan::Up),
                   Down = ScanKey(scan::Down), Left = ScanKey(scan::Left),
                   Right = ScanKey(scan::Right), Home = ScanKey(scan::Home),
                   End = ScanKey(scan::End), PgUp = ScanKey(scan::PgUp), PgDn = ScanKey(scan::PgDn);
}  // namespace key

inline uint8_t CharOf(uint16_t code) { return static_cast<uint8_t>(code & 0xFF); }

// The scan code of a letter or digit key (0 for other characters).
uint8_t ScanCodeOf(char c);

// Alt and a letter: the letter's scan code shifted up, character 0. 0 for a non-letter.
uint16_t AltCode(char letter);

// The letter of an Alt-letter code (upper case), or 0.
char AltLetter(uint16_t code);

// The key code of a typed character (control characters keep scan code 0, except the keys
// that have their own codes: Tab, Enter, Esc, Backspace).
uint16_t KeyForChar(uint8_t c);

// The control keys of the old editors as the cursor keys they stand for: Ctrl-S Left,
// Ctrl-D Right, Ctrl-E Up, Ctrl-X Down, Ctrl-A Home, Ctrl-F End, Ctrl-G Del, Ctrl-V Ins,
// Ctrl-H Backspace. Other codes come back unchanged.
uint16_t CtrlToArrow(uint16_t code);

// Space, whether or not the terminal gave its scan code.
inline bool IsSpace(uint16_t code) { return code == key::Space || code == 0x0020; }

}  // namespace dwx::vision
