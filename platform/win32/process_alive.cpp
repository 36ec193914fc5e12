/*
 * Tells whether a process id belongs to a running process.
 */
#include "platform/process_alive.h"

#include <windows.h>

namespace dwx {

bool ProcessRunning(long pid) {
  if (pid <= 0) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // another user's
  // A process handle is signalled once its process ends, so a timeout means running.
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

long CurrentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace dwx
