#pragma once
// Files that hold a password (DWX.CFG): a new one is readable and writable by its owner only, and
// writing one again keeps the owner, group and mode the sysop gave it.

#include <cstddef>
#include <filesystem>

namespace dwx {

// Makes data the whole content of path. It goes into a temporary file beside it, which takes the
// old file's owner, group and mode (a new file: owner only) and is renamed over it, so a failure
// leaves the old file as it was. An owner or group this user may not give (another user's file
// in a directory this user may write) is kept by writing the old file in place instead. Throws
// IoError.
void WritePrivateFile(const std::filesystem::path& path, const void* data, size_t size);

// Makes the directory dir, which only this user may enter (on Windows: as its parent's access list
// passes on). IoError{"create"} when it cannot be made or is already there.
void MakePrivateDirectory(const std::filesystem::path& dir);

}  // namespace dwx
