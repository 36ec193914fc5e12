#include "platform/private_file.h"

#include <windows.h>

#include <cerrno>
#include <string_view>

#include "platform/exit.h"
#include "platform/temporaries.h"

namespace dwx {

// Windows files have no owner, group and mode bits to keep: who may read the file is what the
// directory's access list passes on to it, as for every other file of the game. The content goes
// into a temporary file beside it, is synced and renamed over it, so a failure leaves the old
// file.
void WritePrivateFile(const std::filesystem::path& path, const void* data, size_t size) {
  WriteFileAtomically(path, std::string_view(static_cast<const char*>(data), size));
}

void MakePrivateDirectory(const std::filesystem::path& dir) {
  if (CreateDirectoryW(dir.c_str(), nullptr)) return;
  throw IoError{"create", dir.string(), GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : EACCES};
}

}  // namespace dwx
