#pragma once
// The framework's key codes: the scan code in the high byte, the character in the low byte.

#include <cstdint>

namespace dwx::vision {

namespace key {
constexpr uint16_t F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00, F6 = 0x4000,
                   F7 = 0x4100, F8 = 0x4200, F9 = 0x4300, F10 = 0x4400;
constexpr uint16_t AltX = 0x2D00, AltO = 0x1800, AltC = 0x2E00, AltY = 0x1500, AltN = 0x3100,
                   AltI = 0x1700, AltF = 0x2100;
constexpr uint16_t Tab = 0x0F09, ShiftTab = 0x0F00, Enter = 0x1C0D, Esc = 0x011B,
                   Backspace = 0x0E08, Space = 0x3920, AltSpace = 0x0200, Ins = 0x5200,
                   Del = 0x5300, CtrlY = 0x0019;
constexpr uint16_t Up = 0x4800, Down = 0x5000, Left = 0x4B00, Right = 0x4D00, Home = 0x4700,
                   End = 0x4F00, PgUp = 0x4900, PgDn = 0x5100;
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
