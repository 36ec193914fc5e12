#pragma once
// The text copy of the pack tool: lines end at CR (an LF right after it is skipped), Ctrl-Z ends
// the text, a line keeps at most 255 characters, and every line is written with CR LF.

#include <filesystem>
#include <string>

#include "platform/file.h"

namespace dwx {

inline constexpr size_t kMaxCopiedLine = 255;

// Reads from (opened as a transfer file) and writes the copy into out (a new file), then syncs and
// closes it; first_lines (whole lines) are written before the copy. File errors throw IoError.
void CopyTextLines(const std::filesystem::path& from, File& out,
                   const std::string& first_lines = {});

}  // namespace dwx
