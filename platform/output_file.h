#pragma once
// A tool's output: a file the sysop names (dwxroster --output). What is found at the name
// decides how it is written:
// - nothing, or a regular file: replaced whole, atomically (AtomicFile, platform/temporaries.h);
//   a file of several names loses only this name, the others keep what they hold;
// - a character device (/dev/null, a terminal) or a FIFO with a reader: written into in place,
//   the name left as it is;
// - anything else (a symbolic link, a directory, a socket, a block device, a FIFO nobody reads)
//   is refused with IoError{"open", path, EINVAL, what it is}, and nothing is written.

#include <filesystem>
#include <memory>
#include <string_view>

namespace dwx {

class AtomicFile;

// The output at path, written a piece at a time. The constructor decides (and refuses); Commit
// makes a replaced file take its name. Until then, and when never committed, a regular file
// stands as it was. Every failure is IoError.
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  void Write(std::string_view bytes);
  void Commit();

 private:
  std::filesystem::path path_;
  std::unique_ptr<AtomicFile> replaced_;  // a regular file, or none
  int in_place_ = -1;                     // a device or a FIFO, open for writing
};

// The whole output at once.
void WriteOutputFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace dwx
