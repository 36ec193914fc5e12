#pragma once
// DOS file names on Linux: '\' or '/' separators, a drive letter means the root, every existing
// component is found case-insensitively (an exact match first), wildcards in directory searches.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dwx {

// Turns a DOS-style path into a Linux path. A relative path starts at cwd. Components that exist
// are matched case-insensitively; the rest keep their spelling (so a new file gets the name as
// spelled).
std::filesystem::path ResolveDosPath(const std::filesystem::path& cwd, std::string_view dos_path);

// The same name as DOS compares names: letters A to Z equal to a to z, every other byte itself.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// DOS wildcard match of one name ('*' and '?', case-insensitive; '*.*' matches every name).
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Directory search with attribute 0: regular files (not directories, not names starting with '.')
// in the directory of dos_pattern whose names match its last component. Full paths, in name order.
std::vector<std::filesystem::path> FindFiles(const std::filesystem::path& cwd,
                                             std::string_view dos_pattern);

// The same search for whatever has a matching name: also a directory, a FIFO, a device or a
// link to nothing, for a check that tells what stands in a file's place.
std::vector<std::filesystem::path> FindNamed(const std::filesystem::path& cwd,
                                             std::string_view dos_pattern);

// FindFiles found at least one file.
bool FileExists(const std::filesystem::path& cwd, std::string_view dos_path);

}  // namespace dwx
