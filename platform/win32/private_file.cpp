#include "platform/private_file.h"

#include <windows.h>

#include <cerrno>
#include <system_error>

#include "platform/exit.h"
#include "platform/file.h"

namespace dwx {

// Windows files have no owner, group and mode bits to keep: who may read the file is what the
// directory's access list passes on to it, as for every other file of the game. The content goes
// into a temporary file beside it that is renamed over it, so a failure leaves the old file.
void WritePrivateFile(const std::filesystem::path& path, const void* data, size_t size) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  try {
    File file(temp, File::Mode::Create);
    file.Write(data, size);
    file.Close();
    RenameFile(temp, path);
  } catch (const IoError&) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    throw;
  }
}

void MakePrivateDirectory(const std::filesystem::path& dir) {
  if (CreateDirectoryW(dir.c_str(), nullptr)) return;
  throw IoError{"create", dir.string(), GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : EACCES};
}

}  // namespace dwx
