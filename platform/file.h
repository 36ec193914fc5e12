#pragma once
// File access with the run time's error handling: every failure throws IoError. Every operation
// passes through one counter, so tests can make the k-th operation fail.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace dwx {

class File {
 public:
  // Create: make new or empty an existing file; OpenOrCreate: make new or open as it is. Both read-write.
  enum class Mode { Read, ReadWrite, Create, OpenOrCreate };

  File() = default;
  File(const std::filesystem::path& path, Mode mode);  // throws IoError{"open", ...}
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  size_t Read(void* data, size_t size);      // may return less at the end of the file
  void ReadExact(void* data, size_t size);   // a short read is IoError{"read", ..., 0}
  void Write(const void* data, size_t size); // one write call for the whole buffer
  void Seek(int64_t offset);
  int64_t Size();
  void Sync();
  void Close();

  // Advisory lock on the whole file, waiting at most timeout_ms (then IoError{"lock", ...}).
  void Lock(int timeout_ms = 5000);
  void Unlock();

  // Reads one text line (LF or CR LF ends it; the line end is dropped). False at the end of file.
  bool ReadTextLine(std::string& line);

  bool is_open() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
  bool read_only_ = false;  // opened with Mode::Read: Lock takes a shared lock
};

void RemoveFile(const std::filesystem::path& path);                                 // IoError{"remove"}
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);  // IoError{"rename"}

// Test hook: make the k-th file operation from now (1 = the next one) fail with EIO; 0 turns it off.
// OperationCount tells how many operations ran since the last reset.
namespace file_faults {
void FailOperation(long k);
long OperationCount();
void Reset();
}  // namespace file_faults

}  // namespace dwx
