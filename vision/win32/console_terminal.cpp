// The framework on the Windows console: the cell buffer written as the console's own cells (the
// attribute bytes are the console's colours), keys read as the console gives them with their
// scan codes, clicks and changes of size as events. The console's modes and what it showed go
// back when the object goes.

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/cp437.h"
#include "platform/exit.h"
#include "platform/terminal.h"
#include "vision/keys.h"
#include "vision/terminal.h"

namespace dwx::vision {

namespace {

constexpr DWORD kPollMs = 100;  // how often a wait looks at the hang-up flag

class ConsoleTerminal : public Terminal {
 public:
  ConsoleTerminal() {
    in_ = GetStdHandle(STD_INPUT_HANDLE);
    if (!GetConsoleMode(in_, &saved_in_)) {
      throw IoError{"open", "the console (standard input is no console)", ENOTTY};
    }
    // A screen of its own, as a full-screen program on a terminal has: the sysop's console comes
    // back as it was.
    screen_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen_ == INVALID_HANDLE_VALUE) throw IoError{"open", "the console", EIO};
    previous_ = GetStdHandle(STD_OUTPUT_HANDLE);
    SetConsoleActiveScreenBuffer(screen_);
    SetConsoleMode(in_, ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
  }
  ~ConsoleTerminal() override {
    SetConsoleMode(in_, saved_in_);
    if (previous_ && previous_ != INVALID_HANDLE_VALUE) SetConsoleActiveScreenBuffer(previous_);
    CloseHandle(screen_);
  }
  ConsoleTerminal(const ConsoleTerminal&) = delete;
  ConsoleTerminal& operator=(const ConsoleTerminal&) = delete;

  Point Size() override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen_, &info)) return {80, 25};
    return {info.srWindow.Right - info.srWindow.Left + 1,
            info.srWindow.Bottom - info.srWindow.Top + 1};
  }

  Event NextEvent() override {
    for (;;) {
      if (HangupRequested()) throw ProgramExit{kExitHangup};
      if (WaitForSingleObject(in_, kPollMs) != WAIT_OBJECT_0) continue;
      INPUT_RECORD record{};
      DWORD count = 0;
      if (!ReadConsoleInputW(in_, &record, 1, &count)) throw ProgramExit{kExitHangup};
      if (count == 0) continue;
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        const Point s = Size();
        return Event::Resize(s.x, s.y);
      }
      if (record.EventType == MOUSE_EVENT) {
        const MOUSE_EVENT_RECORD& m = record.Event.MouseEvent;
        if (m.dwEventFlags == 0 && (m.dwButtonState & FROM_LEFT_1ST_BUTTON_PRESSED)) {
          CONSOLE_SCREEN_BUFFER_INFO info{};
          GetConsoleScreenBufferInfo(screen_, &info);
          return Event::Click(m.dwMousePosition.X - info.srWindow.Left,
                              m.dwMousePosition.Y - info.srWindow.Top);
        }
        continue;
      }
      if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
      if (const uint16_t k = KeyCode(record.Event.KeyEvent)) return Event::Key(k);
    }
  }

  void Present(const CellBuffer& screen) override {
    const Point size = Size();
    const int w = std::min(screen.width(), size.x), h = std::min(screen.height(), size.y);
    if (w <= 0 || h <= 0) return;
    std::vector<CHAR_INFO> cells(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Cell& c = screen.at(x, y);
        CHAR_INFO& out = cells[static_cast<size_t>(y * w + x)];
        out.Char.UnicodeChar = static_cast<WCHAR>(c.ch == 0 ? U' ' : Cp437ToUnicode(c.ch));
        out.Attributes = c.attr;  // the console's colours are the PC's attribute bits
      }
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen_, &info);
    SMALL_RECT area{info.srWindow.Left, info.srWindow.Top,
                    static_cast<SHORT>(info.srWindow.Left + w - 1),
                    static_cast<SHORT>(info.srWindow.Top + h - 1)};
    WriteConsoleOutputW(screen_, cells.data(), {static_cast<SHORT>(w), static_cast<SHORT>(h)},
                        {0, 0}, &area);
    CONSOLE_CURSOR_INFO cursor{};
    GetConsoleCursorInfo(screen_, &cursor);
    cursor.bVisible = screen.cursor_visible ? TRUE : FALSE;
    SetConsoleCursorInfo(screen_, &cursor);
    if (screen.cursor_visible) {
      SetConsoleCursorPosition(screen_, {static_cast<SHORT>(info.srWindow.Left + screen.cursor.x),
                                         static_cast<SHORT>(info.srWindow.Top + screen.cursor.y)});
    }
  }

  void Pause(int ms) override { Sleep(static_cast<DWORD>(ms > 0 ? ms : 0)); }

 private:
  // The DOS key code of a key press: its scan code and its character, as the BIOS gave them;
  // Alt and a letter without the character, Shift-Tab with none; 0 for a key that is none
  // (Shift alone and the like).
  static uint16_t KeyCode(const KEY_EVENT_RECORD& k) {
    const auto scan = static_cast<uint8_t>(k.wVirtualScanCode);
    const bool alt = (k.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    const bool shift = (k.dwControlKeyState & SHIFT_PRESSED) != 0;
    const char32_t typed = k.uChar.UnicodeChar;
    if (alt) {
      if (k.wVirtualKeyCode == VK_SPACE) return key::AltSpace;
      if (k.wVirtualKeyCode >= 'A' && k.wVirtualKeyCode <= 'Z') {
        return AltCode(static_cast<char>(k.wVirtualKeyCode));
      }
    }
    if (k.wVirtualKeyCode == VK_TAB) return shift ? key::ShiftTab : key::Tab;
    if (typed == 0) {
      switch (k.wVirtualKeyCode) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
          return 0;
        default:
          return scan != 0 ? ScanKey(scan) : 0;
      }
    }
    const auto c = UnicodeToCp437(typed);
    if (!c) return 0;
    if (*c == '\r') return key::Enter;
    return KeyForChar(*c);
  }

  HANDLE in_ = INVALID_HANDLE_VALUE;
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  HANDLE previous_ = INVALID_HANDLE_VALUE;
  DWORD saved_in_ = 0;
};

}  // namespace

std::unique_ptr<Terminal> OpenSystemTerminal() { return std::make_unique<ConsoleTerminal>(); }

}  // namespace dwx::vision
