#pragma once
// What the program's own terminal is: a terminal at all, and whether it shows UTF-8.

namespace dwx {

// True when descriptor fd is a terminal.
bool IsTerminal(int fd);

// True when the locale the environment names (LC_ALL, LC_CTYPE, LANG) has UTF-8 as its character
// set. The program's own locale stays "C".
bool LocaleIsUtf8();

// True when standard output and standard error go to the same file, pipe or terminal.
bool OutputAndErrorShared();

}  // namespace dwx
