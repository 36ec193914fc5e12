#pragma once
// Temporary files: ".<name>.<pid>.<n>.tmp" beside the file they become, so a directory search
// never offers them; the unpack tool's decoder works in a directory of that name. One left by a
// process that no longer runs is stale.

#include <filesystem>
#include <string>
#include <string_view>

namespace dwx {

// ".<name>.<this process's id>.0.tmp" beside target.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target);

// Makes bytes the whole file at path: they go into the temporary beside it, are synced and take
// the name with a rename, and the directory is synced after. A reader finds the old file or the
// new one, never a part; a failed write leaves the old one and no temporary. Throws IoError.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Removes from dir each temporary whose name part matches the DOS pattern (G*.DAT, say) and
// whose process has ended, a directory with what it holds (a link is never followed). Returns the
// names removed, separated by blanks (empty when none).
std::string RemoveStaleTemporaries(const std::filesystem::path& dir, std::string_view dos_pattern);

}  // namespace dwx
