#pragma once
// The file side of the coders: reading lines, writing a new file under a temporary name that is
// renamed into place only when it is complete. Failures throw CoderError with the message for
// stderr.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace dwx::uucode {

struct CoderError {
  std::string message;
};

// "<what>: <strerror(err)>" as a CoderError.
[[noreturn]] void ThrowSystemError(std::string_view what, int err);

// A file opened for reading, byte by byte through a small buffer.
class InputFile {
 public:
  explicit InputFile(const std::filesystem::path& path);  // a regular file, or CoderError
  // Opened as a file of that kind must be (platform/file_kinds.h), or CoderError with the
  // refusal's reason.
  InputFile(const std::filesystem::path& path, FileKind kind);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  size_t Read(char* data, size_t size);  // fills data unless the file ends first
  // One line without its LF (a CR stays); false at the end. Bytes past kMaxLine are dropped.
  bool ReadLine(std::string& line);
  static constexpr size_t kMaxLine = 1024;

 private:
  int Fill();  // next byte or -1 at the end
  File file_;
  std::string name_;
  char buffer_[4096];
  size_t pos_ = 0, end_ = 0;
};

// A new file written as a hidden temporary beside its target; Commit syncs it and renames it
// over the target. Destroyed uncommitted, it removes the temporary.
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes);
  void Commit();

 private:
  File file_;
  std::filesystem::path target_, temp_;
  bool committed_ = false;
};

}  // namespace dwx::uucode
