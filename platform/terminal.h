#pragma once
// Raw mode for the caller's terminal and the signals that end a program as a hang-up does.

namespace dwx {

// Puts descriptor fd in raw mode (no echo, no line buffering, Ctrl-C as a byte) when it is a
// terminal, and remembers the settings found, which Restore puts back (also from the signal
// handlers and at exit). Nothing happens on a pipe or a socket.
void EnterRawMode(int fd = 0);
void RestoreTerminal();  // back to the settings found; raw mode can be entered again with
                         // ResumeRawMode
void ResumeRawMode();    // raw again after RestoreTerminal (after a started program)

// SIGPIPE and SIGXFSZ ignored; SIGHUP and SIGTERM set the hang-up flag (reads then report the
// end of input) and restore the terminal. A program checks the flag where it waits.
void InstallSignalHandlers();

// SIGXFSZ ignored: a write past the file-size limit fails with EFBIG and takes the ordinary
// error path (put back, report) instead of killing the program halfway.
void IgnoreFileSizeSignal();
bool HangupRequested();
void ClearHangupForTests();

// Holds off SIGHUP, SIGTERM and SIGINT while alive (around a record write); pending ones
// are delivered when it ends.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  alignas(8) unsigned char saved_[128];  // the mask found, in the system's own form
};

}  // namespace dwx
