#pragma once
// Reading a help text line by line, as a DOS text file: CR LF, LF or CR end a line, Ctrl-Z ends
// the file, and a line longer than 255 characters is cut (the rest of it is skipped).

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/file.h"

namespace dwx {

class HelpFile {
 public:
  static constexpr size_t kMaxLine = 255;

  // Opened as a help text (platform/file_kinds.h): anything else is refused, IoError{"open"}.
  explicit HelpFile(const std::filesystem::path& path)
      : file_(path, FileKind::kHelpText, File::Mode::Read) {}

  bool AtEnd();                      // no more lines
  void ReadLine(std::string& line);  // the next line, without its line end
  void Close() { file_.Close(); }

 private:
  int Peek();  // next byte or -1, without taking it
  File file_;
  char buffer_[512];
  size_t pos_ = 0, size_ = 0;
};

}  // namespace dwx
