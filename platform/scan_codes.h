#pragma once
// The PC keyboard's scan codes of the keys that have no character: what the caller's line gives
// after a 0 for a cursor or function key, and the high byte of the setup framework's key codes.
// With the terminal sequences that stand for them.

#include <cstdint>

namespace dwx::scan {

constexpr uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40, F7 = 0x41,
                  F8 = 0x42, F9 = 0x43, F10 = 0x44;
constexpr uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Right = 0x4D, End = 0x4F,
                  Down = 0x50, PgDn = 0x51, Ins = 0x52, Del = 0x53;

// The n-th function key, n 1..10.
constexpr uint8_t Function(int n) { return static_cast<uint8_t>(F1 + (n - 1)); }

// The final byte of ESC [ final or ESC O final, and its key.
struct FinalByteKey {
  char final_byte;
  uint8_t scan;
};
inline constexpr FinalByteKey kFinalByteKeys[] = {
    {'A', Up},  {'B', Down}, {'C', Right}, {'D', Left}, {'H', Home},
    {'F', End}, {'P', F1},   {'Q', F2},    {'R', F3},   {'S', F4},
};

// The number of ESC [ number ~ (VT and rxvt), and its key.
struct TildeKey {
  int number;
  uint8_t scan;
};
inline constexpr TildeKey kTildeKeys[] = {
    {1, Home}, {7, Home}, {4, End}, {8, End}, {2, Ins}, {3, Del}, {5, PgUp}, {6, PgDn}, {11, F1},
    {12, F2},  {13, F3},  {14, F4}, {15, F5}, {17, F6}, {18, F7}, {19, F8},  {20, F9},  {21, F10},
};

}  // namespace dwx::scan
