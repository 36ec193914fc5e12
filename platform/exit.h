#pragma once
// How a program run ends from deep inside: these are thrown and caught by the program's Run
// function.

#include <string>

namespace dwx {

// Ends the program with the given exit code (already reported to the caller, if at all).
// why: the log's reason for the end when the code alone does not tell it ("idle").
struct ProgramExit {
  int code;
  const char* why = nullptr;
};

constexpr int kExitNormal = 0;
constexpr int kExitHangup = 1;    // the caller's line went away (end of input, SIGHUP, SIGTERM)
constexpr int kExitIoError = 2;   // the run time's input/output error report
constexpr int kExitTimeUp = 3;    // the caller's time on the BBS ran out (ends as a hang-up does)
constexpr int kExitUsage = 64;    // a bad command line or drop file: refused before anything ran
constexpr int kExitNoInput = 66;  // no CHAIN.TXT where DWX.CFG says the BBS writes it
constexpr int kExitNoPermission = 77;  // a file the program writes is not writable by this user
constexpr int kExitNotSetUp = 78;      // no DWX.CFG, or one that puts the game files at the root
constexpr int kExitBreak = 255;        // Ctrl-C while break checking is on

// A failed file operation: reported as one line on standard output, exit code 2.
struct IoError {
  std::string op;  // "open", "read", "write", "seek", "rename", "remove", "create", "lock", "chmod"
  std::string file;         // the name as the program spelled it or resolved it
  int err;                  // errno, or 0 for a short read
  std::string reason = {};  // what the file is, when it is not what it must be (else errno's)
};

// The report line for an IoError, without the line end.
std::string IoErrorReport(const IoError& e);

}  // namespace dwx
