#include "platform/private_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "platform/exit.h"
#include "platform/file.h"
#include "platform/temporaries.h"

namespace dwx {

void WritePrivateFile(const std::filesystem::path& path, const void* data, size_t size) {
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  std::filesystem::path temp;
  bool in_place = false;
  try {
    File file = CreateTemporaryBeside(path, temp, /*owner_only=*/true);
    in_place = exists && !file.SetOwnerAndMode(old.st_uid, old.st_gid, old.st_mode);
    if (!in_place) {
      file.Write(data, size);
      file.Sync();
      file.Close();
      RenameFile(temp, path);
      SyncDirectory(path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path());
      return;
    }
  } catch (const IoError&) {
    std::error_code ec;
    if (!temp.empty()) std::filesystem::remove(temp, ec);
    throw;
  }
  std::error_code ec;
  std::filesystem::remove(temp, ec);
  File file(path, FileKind::kConfig, File::Mode::ReadWrite);
  file.Write(data, size);
  file.Truncate(static_cast<int64_t>(size));
  file.Sync();
  file.Close();
}

void MakePrivateDirectory(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0) throw IoError{"create", dir.string(), errno};
}

}  // namespace dwx
