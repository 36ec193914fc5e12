#pragma once
// An exclusive lock on a directory, for files that every node writes under one fixed name there
// (NUMBER.DAT): one node at a time. Released when the holder ends, however it ends.

#include <filesystem>

namespace dwx {

class DirectoryLock {
 public:
  // Waits at most timeout_ms, then throws IoError{"lock", dir}. IoError{"open", dir} when the
  // directory cannot be opened.
  explicit DirectoryLock(const std::filesystem::path& dir, int timeout_ms = 10000);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace dwx
