/*
 * Replaces a file through a temporary beside it and cleans up after an IoError up to the rename;
 * if the directory sync after that fails, the new contents already have the name.
 */
#include "sysop/atomic_file.h"

#include <unistd.h>

#include <string>

#include "platform/exit.h"
#include "platform/file.h"

namespace dwx {

std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  // For data/A.DAT in process 42 this gives data/.A.DAT.tmp42; a rename needs both names on one
  // file system.
  return path.parent_path() /
         ("." + path.filename().string() + ".tmp" + std::to_string(static_cast<long>(getpid())));
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path temporary = TemporaryBeside(path);
  try {
    File file(temporary, File::Mode::Create);
    file.Write(bytes.data(), bytes.size());
    // Without this before the rename, a crash could leave the name on contents that never reached
    // the disk.
    file.Sync();
    file.Close();
    RenameFile(temporary, path);
  } catch (const IoError&) {
    // With an error code a failed removal does not throw in place of the IoError passed on below.
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
    throw;
  }
  // A bare file name has an empty parent path, which stands for the current directory.
  SyncDirectory(path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path());
}

}  // namespace dwx
