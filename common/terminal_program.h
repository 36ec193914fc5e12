#pragma once
// main() of a sysop's program on its own terminal: --colour and --charset, and without them the
// rendering the terminal wants.

#include "common/command_line.h"
#include "platform/context.h"
#include "platform/session.h"

namespace dwx {

// The session for cl: the colour and character set asked for; what is not asked for is ANSI
// colours and, in a UTF-8 locale, UTF-8 when standard output is a terminal, else the bytes as
// the programs write them (colour codes, code page 437).
Session TerminalSession(const CommandLine& cl, bool output_is_terminal, bool locale_utf8);

// The --help text of such a program (lines ending in LF).
std::string TerminalUsageText(std::string_view program);

// Parses argv: --colour, --charset, --help and --version; any other option is refused with one
// line and the usage on standard error and kExitUsage. Then runs body on the real line through
// the session's stages.
int RunTerminalProgram(int argc, char** argv, const char* program, int (*body)(Context&));

}  // namespace dwx
