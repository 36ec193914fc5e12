/*
 * Tells consoles from files and pipes by asking Windows: a handle counts as a console when
 * GetConsoleMode accepts it.
 */
#include "platform/terminal_kind.h"

#include <io.h>
#include <windows.h>

namespace dwx {

bool IsTerminal(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool OutputAndErrorShared() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
  if (out == err) return true;
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode) && GetConsoleMode(err, &mode)) return true;  // one console
  // Two different handles still mean one file when the volume serial and both halves of the file
  // index agree.
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  return GetFileInformationByHandle(out, &a) && GetFileInformationByHandle(err, &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool LocaleIsUtf8() { return GetConsoleOutputCP() == CP_UTF8; }

}  // namespace dwx
