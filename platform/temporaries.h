#pragma once
// Temporary files: ".<name>.<pid>.<random>.tmp" beside the file they become, so a directory
// search never offers them; the unpack tool's decoder works in a directory of that name. Each is
// made new, exclusively and never through a link, under 64 random bits nobody can guess. One left
// by a process that no longer runs is stale.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace dwx {

// A new temporary file beside target, open read-write; made is its name. owner_only: readable
// and writable by its owner only. Throws IoError.
File CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& made,
                           bool owner_only = false);

// A new temporary directory beside target that only this user may enter; returns its name.
std::filesystem::path CreateTemporaryDirectoryBeside(const std::filesystem::path& target);

// A file at path replaced whole by bytes that come a piece at a time: they go into a temporary
// beside it (made at once), and Commit syncs that and gives it the name with a rename, then syncs
// the directory. A reader finds the old file or the new one, never a part; until Commit the old
// one stands, and one never committed (a failure, an exception) leaves no temporary. Every
// failure is IoError.
class AtomicFile {
 public:
  explicit AtomicFile(const std::filesystem::path& path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  void Write(std::string_view bytes);
  void Commit();

 private:
  std::filesystem::path path_, temporary_;
  File file_;
  bool committed_ = false;
};

// Makes bytes the whole file at path: they go into the temporary beside it, are synced and take
// the name with a rename, and the directory is synced after. A reader finds the old file or the
// new one, never a part; a failed write leaves the old one and no temporary. Throws IoError.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Removes from dir each temporary whose name part matches the DOS pattern (G*.DAT, say) and
// whose process has ended, a directory with what it holds (a link, or anything else of such a
// name, is removed itself, never what it points to). Returns the names removed, separated by
// blanks (empty when none).
std::string RemoveStaleTemporaries(const std::filesystem::path& dir, std::string_view dos_pattern);

}  // namespace dwx
