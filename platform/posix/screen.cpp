#include "platform/screen.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/write_all.h"

namespace dwx {

void TerminalScreen::Show(const ScreenImage& image) {
  int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;
  // Standard output on the controlling terminal itself is the caller's line: the caller must never
  // see the local screen. (/dev/tty has a device number of its own, so the test is the session:
  // tcgetsid and tcgetpgrp succeed only on the controlling terminal; qemu-user for arm64 knows
  // only the second.)
  if (!always_show_ && isatty(1) && (tcgetsid(1) != -1 || tcgetpgrp(1) != -1)) {
    ::close(tty);
    return;
  }
  // The local screen is a courtesy: a failure there is no failure of the program.
  WriteAll(tty, ScreenText(image));
  ::close(tty);
}

}  // namespace dwx
