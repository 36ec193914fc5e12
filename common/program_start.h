#pragma once
// main() of the caller programs: the command line, the session, then the program on the real line.

#include "platform/context.h"

namespace dwx {

// Parses argv. --help prints the options and --version the version, and return 0. A refusal
// (bad option, a drop file that is missing, unreadable or without a usable user number) is one
// line on standard output and on standard error, and kExitUsage, before anything else is read or
// written; for an unknown option standard error gets the options too. Otherwise runs body
// with the session in its context and the line through the session's stages.
int RunCallerProgram(int argc, char** argv, const char* program, int (*body)(Context&));

}  // namespace dwx
