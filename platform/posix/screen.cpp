#include "platform/screen.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace dwx {

namespace {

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
  WriteAll(tty, ScreenText(image));
  ::close(tty);
}

}  // namespace dwx
