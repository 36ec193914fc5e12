#include "common/uu_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dwx::uucode {

void ThrowSystemError(std::string_view what, int err) {
  throw CoderError{std::string(what) + ": " + std::strerror(err)};
}

InputFile::InputFile(const std::filesystem::path& path) : name_(path.filename().string()) {
  // Opened without blocking, so a named pipe is refused rather than waited on.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) ThrowSystemError(name_, errno);
  struct stat st {};
  const bool stated = ::fstat(fd_, &st) == 0;
  const int err = errno;
  if (!stated || !S_ISREG(st.st_mode)) {
    ::close(fd_);  // the destructor does not run for a constructor that throws
    fd_ = -1;
    if (!stated) ThrowSystemError(name_, err);
    throw CoderError{name_ + ": not a regular file"};
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

int InputFile::Fill() {
  if (pos_ == end_) {
    ssize_t n;
    do {
      n = ::read(fd_, buffer_, sizeof buffer_);
    } while (n < 0 && errno == EINTR);
    if (n < 0) ThrowSystemError(name_, errno);
    pos_ = 0;
    end_ = static_cast<size_t>(n);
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
    // Bytes past the limit are still consumed, so the next call starts at the next line and not in
    // the rest of this one.
    if (line.size() < kMaxLine) line.push_back(static_cast<char>(c));
  }
  return true;
}

OutputFile::OutputFile(const std::filesystem::path& target) : target_(target) {
  std::filesystem::path dir = target.parent_path();
  std::string stem = "." + target.filename().string() + "." + std::to_string(::getpid());
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temp_ = dir / (stem + "." + std::to_string(attempt) + ".tmp");
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt >= 100)) {
      ThrowSystemError(target.filename().string(), errno);
    }
  }
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temp_.c_str());
}

void OutputFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ThrowSystemError(target_.filename().string(), n < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void OutputFile::Commit() {
  std::string name = target_.filename().string();
  if (::fsync(fd_) != 0) ThrowSystemError(name, errno);
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) ThrowSystemError(name, errno);
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) ThrowSystemError(name, errno);
  committed_ = true;
}

}  // namespace dwx::uucode
