#include "platform/screen.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/cp437.h"

namespace dwx {

namespace {

// PC colour bits (blue 1, green 2, red 4) as the ANSI colour number (red 1, green 2, blue 4).
int AnsiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

void AppendAttribute(std::string& out, uint8_t attr) {
  out += "\x1b[0;3";
  out += static_cast<char>('0' + AnsiColour(attr & 7));
  out += ";4";
  out += static_cast<char>('0' + AnsiColour((attr >> 4) & 7));
  if (attr & 0x08) out += ";1";
  if (attr & 0x80) out += ";5";
  out += 'm';
}

void WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the local screen is a courtesy: a failure there is no failure of the program
    }
  }
}

}  // namespace

void TerminalScreen::Show(const ScreenImage& image) {
  int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;
  // Standard output on the controlling terminal itself is the caller's line: the caller must never
  // see the local screen. (/dev/tty has a device number of its own, so the test is the session:
  // tcgetsid succeeds only on the controlling terminal.)
  if (!always_show_ && isatty(1) && tcgetsid(1) != -1) {
    ::close(tty);
    return;
  }
  std::string text;
  text.reserve(16000);
  for (int row = 0; row < 25; ++row) {
    text += "\x1b[" + std::to_string(row + 1) + ";1H";
    int last_attr = -1;
    for (int col = 0; col < 80; ++col) {
      uint8_t ch = image[static_cast<size_t>((row * 80 + col) * 2)];
      uint8_t attr = image[static_cast<size_t>((row * 80 + col) * 2 + 1)];
      if (attr != last_attr) {
        AppendAttribute(text, attr);
        last_attr = attr;
      }
      AppendUtf8(text, ch == 0 ? U' ' : Cp437ToUnicode(ch));
    }
  }
  text += "\x1b[0m\x1b[H";
  WriteAll(tty, text);
  ::close(tty);
}

}  // namespace dwx
