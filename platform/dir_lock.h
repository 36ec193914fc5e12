#pragma once
// A lock of the directory lock map (platform/lock_map.h): on the directory itself, or on a lock
// file in it. Exclusive, held while the object lives, released when the holder ends, however it
// ends.

#include <filesystem>

#include "platform/lock_map.h"

namespace dwx {

class DirectoryLock {
 public:
  // Waits at most which.timeout_ms, then throws IoError{"lock", place}. IoError{"open", place}
  // when the directory or the lock file cannot be opened; a lock file is made when missing and
  // refused as its kind says (platform/file_kinds.h: a link, a FIFO, a device, a directory),
  // IoError{"open", place, EINVAL, what it is}.
  DirectoryLock(const std::filesystem::path& dir, const locks::DirectoryLockSpec& which);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_ = -1;
  int rank_ = locks::kUnranked;
};

}  // namespace dwx
