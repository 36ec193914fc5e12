#pragma once
// Whether this user may write the files a program will write, asked once at its start: a file
// another user left behind (a program run once as root in the game directory) would otherwise
// fail the first save, after the caller did the work.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/file_kinds.h"

namespace dwx {

// A file the program writes: written where it is, or made in its directory when missing.
struct WriteTarget {
  std::filesystem::path path;
  FileKind kind;
};

// The first target this user may not write (the file when it is there, followed through a link
// where its kind follows one; else its directory, where it would be made), as one line that
// names it, its owner and what the sysop does about it. Nothing when every target may be
// written. A target whose kind refuses what is there is left to the open, which says so.
std::optional<std::string> FirstUnwritable(std::span<const WriteTarget> targets);

}  // namespace dwx
