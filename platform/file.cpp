#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/clock.h"
#include "platform/exit.h"

namespace dwx {

namespace {

long g_operations = 0;
long g_fail_at = 0;  // the operation count that fails, or 0

// Counts one file operation; true when this is the one that must fail.
bool CountOperation() {
  ++g_operations;
  if (g_fail_at != 0 && g_operations == g_fail_at) {
    g_fail_at = 0;
    return true;
  }
  return false;
}

[[noreturn]] void Fail(const char* op, const std::filesystem::path& path, int err) {
  throw IoError{op, path.string(), err};
}

void Count(const char* op, const std::filesystem::path& path) {
  if (CountOperation()) Fail(op, path, EIO);
}

int64_t NowMs() { return SystemClock().MonotonicMs(); }

// A lock on the whole file through the open file description, so that two opens in one
// process exclude each other as two processes do.
int SetLock(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  fl.l_pid = 0;
  return fcntl(fd, F_OFD_SETLK, &fl);
}

}  // namespace

namespace file_faults {
void FailOperation(long k) { g_fail_at = k > 0 ? g_operations + k : 0; }
long OperationCount() { return g_operations; }
void Reset() {
  g_operations = 0;
  g_fail_at = 0;
}
}  // namespace file_faults

File::File(const std::filesystem::path& path, Mode mode) : path_(path) {
  Count("open", path_);
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::OpenOrCreate: flags |= O_RDWR | O_CREAT; break;
  }
  int fd;
  do {
    fd = ::open(path_.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail("open", path_, errno);
  fd_ = fd;
  read_only_ = mode == Mode::Read;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

File::File(File&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), read_only_(other.read_only_) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    read_only_ = other.read_only_;
    other.fd_ = -1;
  }
  return *this;
}

size_t File::Read(void* data, size_t size) {
  Count("read", path_);
  auto* p = static_cast<char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd_, p + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      Fail("read", path_, errno);
    }
  }
  return done;
}

void File::ReadExact(void* data, size_t size) {
  if (Read(data, size) != size) Fail("read", path_, 0);
}

void File::Write(const void* data, size_t size) {
  Count("write", path_);
  auto* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, p + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      Fail("write", path_, ENOSPC);
    } else if (errno != EINTR) {
      Fail("write", path_, errno);
    }
  }
}

void File::Seek(int64_t offset) {
  Count("seek", path_);
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) Fail("seek", path_, errno);
}

int64_t File::Size() {
  Count("seek", path_);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Fail("seek", path_, errno);
  return static_cast<int64_t>(st.st_size);
}

void File::Sync() {
  if (::fsync(fd_) != 0 && errno != EINVAL) Fail("write", path_, errno);
}

void File::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) Fail("write", path_, errno);
}

void File::Lock(int timeout_ms) {
  Count("lock", path_);
  const int64_t deadline = NowMs() + timeout_ms;
  const short type = read_only_ ? F_RDLCK : F_WRLCK;
  for (;;) {
    if (SetLock(fd_, type) == 0) return;
    int err = errno;
    if (err == EINTR) continue;
    if (err != EACCES && err != EAGAIN) Fail("lock", path_, err);
    if (NowMs() >= deadline) Fail("lock", path_, err);
    timespec pause{0, 20'000'000};
    nanosleep(&pause, nullptr);
  }
}

void File::Unlock() {
  if (fd_ >= 0) SetLock(fd_, F_UNLCK);
}

bool File::ReadTextLine(std::string& line) {
  Count("read", path_);
  line.clear();
  bool any = false;
  char chunk[256];
  for (;;) {
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("read", path_, errno);
    }
    if (n == 0) break;
    any = true;
    for (ssize_t i = 0; i < n; ++i) {
      if (chunk[i] != '\n') continue;
      line.append(chunk, static_cast<size_t>(i));
      // Give back what follows the line end: the next line reads it again.
      if (i + 1 < n && ::lseek(fd_, static_cast<off_t>(i + 1 - n), SEEK_CUR) < 0) {
        Fail("read", path_, errno);
      }
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line.append(chunk, static_cast<size_t>(n));
  }
  return any;
}

void RemoveFile(const std::filesystem::path& path) {
  Count("remove", path);
  if (::unlink(path.c_str()) != 0) Fail("remove", path, errno);
}

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  Count("rename", from);
  if (std::rename(from.c_str(), to.c_str()) != 0) Fail("rename", from, errno);
}

}  // namespace dwx
