#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace dwx::file_system {

int Open(const std::filesystem::path& path, const OpenHow& how, bool& refused_kind) {
  refused_kind = false;
  int flags = O_CLOEXEC | (how.regular_only || how.nonblocking ? O_NONBLOCK : 0) |
              (how.no_link ? O_NOFOLLOW : 0);
  flags |= !how.write ? O_RDONLY : how.write_only ? O_WRONLY | O_NOCTTY : O_RDWR;
  if (how.create) flags |= O_CREAT;
  if (how.truncate) flags |= O_TRUNC;
  if (how.exclusive) flags |= O_EXCL;
  int fd;
  do {
    fd = ::open(path.c_str(), flags, how.owner_only ? 0600 : 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && how.regular_only && errno == EISDIR) {
    refused_kind = true;
    errno = EINVAL;
  }
  if (fd < 0 || !how.regular_only) return fd;
  // A refused file is closed here.
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    refused_kind = true;
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    refused_kind = true;
    err = EINVAL;
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    err = errno;
  }
  if (err == 0) return fd;
  ::close(fd);
  errno = err;
  return -1;
}

namespace {

FileForm FormOf(mode_t mode) {
  if (S_ISREG(mode)) return FileForm::kRegular;
  if (S_ISLNK(mode)) return FileForm::kSymbolicLink;
  if (S_ISFIFO(mode)) return FileForm::kFifo;
  if (S_ISCHR(mode)) return FileForm::kCharacterDevice;
  if (S_ISBLK(mode)) return FileForm::kBlockDevice;
  if (S_ISDIR(mode)) return FileForm::kDirectory;
  if (S_ISSOCK(mode)) return FileForm::kSocket;
  return FileForm::kOther;
}

void Fill(const struct stat& st, PathFacts& facts) {
  facts.form = FormOf(st.st_mode);
  facts.links = static_cast<uint64_t>(st.st_nlink);
  facts.size = static_cast<int64_t>(st.st_size);
}

}  // namespace

int LookAt(const std::filesystem::path& path, bool follow, PathFacts& facts) {
  struct stat st {};
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return -1;
  Fill(st, facts);
  return 0;
}

int FactsOf(int fd, PathFacts& facts) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  Fill(st, facts);
  return 0;
}

int MakeBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  return (flags & O_NONBLOCK) == 0 ? 0 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// On Linux the descriptor is gone even when close reports EINTR; a second try could close one that
// another thread has just been given.
int Close(int fd) {
  if (::close(fd) != 0 && errno != EINTR) return -1;
  return 0;
}

// May return fewer bytes than asked for, and 0 at the end of the file; only an interrupted call is
// repeated.
long long ReadSome(int fd, void* data, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

long long WriteSome(int fd, const void* data, size_t size) {
  for (;;) {
    const ssize_t n = ::write(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

long long ReadAt(int fd, void* data, size_t size, int64_t offset) {
  return ::pread(fd, data, size, static_cast<off_t>(offset));
}

long long WriteAt(int fd, const void* data, size_t size, int64_t offset) {
  return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}

int64_t Tell(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

int SeekTo(int fd, int64_t offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0 ? -1 : 0;
}

int SeekBy(int fd, int64_t distance) {
  return ::lseek(fd, static_cast<off_t>(distance), SEEK_CUR) < 0 ? -1 : 0;
}

int Truncate(int fd, int64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)); }

// fsync gives EINVAL for a descriptor that cannot be synced, which counts as success.
int Sync(int fd) { return ::fsync(fd) != 0 && errno != EINVAL ? -1 : 0; }

int SyncData(int fd) { return ::fdatasync(fd) != 0 && errno != EINVAL ? -1 : 0; }

int Stat(int fd, Identity& id) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  // The time is in nanoseconds: 2 s and 5 ns become 2000000005.
  id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
        static_cast<int64_t>(st.st_size),
        static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
  return 0;
}

// Returns 1 when the system does not permit the change of owner; the mode is then left untouched.
int SetOwnerAndMode(int fd, uint32_t uid, uint32_t gid, uint32_t mode) {
  // The owner first: a change of owner clears the set-user and set-group bits.
  if (::fchown(fd, uid, gid) != 0) return errno == EPERM ? 1 : -1;
  return ::fchmod(fd, mode & 07777) != 0 ? -1 : 0;
}

int Remove(const std::filesystem::path& path) { return ::unlink(path.c_str()); }

int Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str());
}

int SyncDirectory(const std::filesystem::path& dir) {
  int fd;
  do {
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0 && err != EINVAL) {
    errno = err;
    return -1;
  }
  return 0;
}

namespace {

// Locks go through the open file description, so that two opens in one process exclude each
// other as two processes do.
int SetLock(int fd, short type, const locks::ByteRange& range, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(range.start);
  // A length of 0 reaches to the end of the file, however far it grows.
  fl.l_len = static_cast<off_t>(range.length);
  // Open file description locks require 0 here, else fcntl fails with EINVAL.
  fl.l_pid = 0;
  return fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
}

}  // namespace

int LockRange(int fd, Lock kind, const locks::ByteRange& range, bool wait) {
  return SetLock(fd, kind == Lock::kShared ? F_RDLCK : F_WRLCK, range, wait);
}

int UnlockRange(int fd, const locks::ByteRange& range) {
  return SetLock(fd, F_UNLCK, range, false);
}

namespace {

// 1 when another open holds a lock on range that a lock of type would conflict with.
int Conflicts(int fd, short type, const locks::ByteRange& range) {
  struct flock probe {};
  probe.l_type = type;
  probe.l_whence = SEEK_SET;
  probe.l_start = static_cast<off_t>(range.start);
  probe.l_len = static_cast<off_t>(range.length);
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return -1;
  return probe.l_type == F_UNLCK ? 0 : 1;
}

}  // namespace

// A shared lock conflicts only with an exclusive one, so probing with F_RDLCK overlooks shared
// holders, while the F_WRLCK probe in Held finds both kinds. Locks taken through fd itself do not
// count.
int ExclusivelyHeld(int fd, const locks::ByteRange& range) { return Conflicts(fd, F_RDLCK, range); }

int Held(int fd, const locks::ByteRange& range) { return Conflicts(fd, F_WRLCK, range); }

void EndProcess(int code) { _exit(code); }

}  // namespace dwx::file_system
