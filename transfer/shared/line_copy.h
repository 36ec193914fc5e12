#pragma once
// The text copy of the pack tool: lines end at CR (an LF right after it is skipped), Ctrl-Z ends
// the text, a line keeps at most 255 characters, and every line is written with CR LF.

#include <filesystem>

namespace dwx {

inline constexpr size_t kMaxCopiedLine = 255;

// Reads from, then creates or replaces to and syncs it. File errors throw IoError.
void CopyTextLines(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace dwx
