#include "platform/terminal_kind.h"

#include <io.h>
#include <windows.h>

namespace dwx {

bool IsTerminal(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool LocaleIsUtf8() { return GetConsoleOutputCP() == CP_UTF8; }

}  // namespace dwx
