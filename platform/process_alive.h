#pragma once
// Whether another process still runs, for files named after the process that made them.

namespace dwx {

// True while process pid exists and has not ended: a process that has ended but was not yet
// reaped by its parent (a zombie) counts as ended. One that exists but is another user's counts
// as running.
bool ProcessRunning(long pid);

// This process's id.
long CurrentProcessId();

}  // namespace dwx
