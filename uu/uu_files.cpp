#include "uu/uu_files.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/exit.h"
#include "platform/temporaries.h"

namespace dwx::uucode {

void ThrowSystemError(std::string_view what, int err) {
  throw CoderError{std::string(what) + ": " + std::strerror(err)};
}

InputFile::InputFile(const std::filesystem::path& path) : name_(path.filename().string()) {
  // Only a regular file, and a named pipe is refused rather than waited on.
  try {
    file_ = File(path, File::Mode::Read, /*regular_only=*/true);
  } catch (const IoError& e) {
    if (e.op == "read" && e.err == EINVAL) throw CoderError{name_ + ": not a regular file"};
    ThrowSystemError(name_, e.err);
  }
}

InputFile::InputFile(const std::filesystem::path& path, FileKind kind)
    : name_(path.filename().string()) {
  try {
    file_ = File(path, kind, File::Mode::Read);
  } catch (const IoError& e) {
    if (!e.reason.empty()) throw CoderError{name_ + ": " + e.reason};
    ThrowSystemError(name_, e.err);
  }
}

InputFile::~InputFile() = default;

int InputFile::Fill() {
  if (pos_ == end_) {
    size_t n = 0;
    try {
      n = file_.Read(buffer_, sizeof buffer_);
    } catch (const IoError& e) {
      ThrowSystemError(name_, e.err);
    }
    pos_ = 0;
    end_ = n;
    if (n == 0) return -1;
  }
  return static_cast<unsigned char>(buffer_[pos_++]);
}

size_t InputFile::Read(char* data, size_t size) {
  size_t got = 0;
  while (got < size) {
    int c = Fill();
    if (c < 0) break;
    data[got++] = static_cast<char>(c);
  }
  return got;
}

bool InputFile::ReadLine(std::string& line) {
  line.clear();
  int c = Fill();
  if (c < 0) return false;
  for (; c >= 0 && c != '\n'; c = Fill()) {
    if (line.size() < kMaxLine) line.push_back(static_cast<char>(c));
  }
  return true;
}

OutputFile::OutputFile(const std::filesystem::path& target) : target_(target) {
  try {
    file_ = CreateTemporaryBeside(target, temp_);
  } catch (const IoError& e) {
    ThrowSystemError(target.filename().string(), e.err);
  }
}

OutputFile::~OutputFile() {
  if (committed_) return;
  try {
    file_.Close();
  } catch (const IoError&) {
  }
  std::error_code ec;
  std::filesystem::remove(temp_, ec);
}

void OutputFile::Write(std::string_view bytes) {
  try {
    file_.Write(bytes.data(), bytes.size());
  } catch (const IoError& e) {
    ThrowSystemError(target_.filename().string(), e.err);
  }
}

void OutputFile::Commit() {
  try {
    file_.Sync();
    file_.Close();
    RenameFile(temp_, target_);
  } catch (const IoError& e) {
    ThrowSystemError(target_.filename().string(), e.err);
  }
  committed_ = true;
}

}  // namespace dwx::uucode
