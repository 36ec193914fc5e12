#include "platform/screen.h"

#include <windows.h>

#include <string>

namespace dwx {

void TerminalScreen::Show(const ScreenImage& image) {
  // The console window of this process, if it has one; standard output on that console is the
  // caller's line, and the caller must never see the local screen.
  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (!always_show_ && GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    CloseHandle(console);
    return;
  }
  DWORD found = 0;
  const bool had_mode = GetConsoleMode(console, &found) != 0;
  if (had_mode) SetConsoleMode(console, found | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  const UINT code_page = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
  const std::string text = ScreenText(image);
  size_t done = 0;
  while (done < text.size()) {
    DWORD wrote = 0;
    if (!WriteFile(console, text.data() + done, static_cast<DWORD>(text.size() - done), &wrote,
                   nullptr) ||
        wrote == 0) {
      break;  // the local screen is a courtesy: a failure there is no failure of the program
    }
    done += wrote;
  }
  SetConsoleOutputCP(code_page);
  if (had_mode) SetConsoleMode(console, found);
  CloseHandle(console);
}

}  // namespace dwx
