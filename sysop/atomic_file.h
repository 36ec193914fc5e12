#pragma once
// A file replaced whole: the new contents go into a temporary file beside it, are synced, and
// take the name with a rename; the directory is synced after. A reader finds the old file or
// the new one, never a part; a failed write leaves the old one and no temporary behind.

#include <filesystem>
#include <string_view>

namespace dwx {

// Throws IoError (the temporary removed).
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The temporary's name for path: a dot file in the same directory, unique to this process.
std::filesystem::path TemporaryBeside(const std::filesystem::path& path);

}  // namespace dwx
