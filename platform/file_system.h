#pragma once
// The system's calls beneath File (platform/file.cpp), one system's each in platform/posix/ and
// platform/win32/file_system.cpp. A descriptor is the run time's int on both. Each call returns
// as the POSIX one does: -1 (or false) with errno set to the failure, the nearest errno where the
// system has its own codes.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/file_kinds.h"
#include "platform/lock_map.h"

namespace dwx::file_system {

struct OpenHow {
  bool write = false;
  bool create = false;
  bool truncate = false;
  bool exclusive = false;     // with create: only a new file (EEXIST when one is there)
  bool owner_only = false;    // a new file readable and writable by its owner only
  bool regular_only = false;  // anything but a regular file: -1 with errno EINVAL and
                              // refused_kind set; never waits on a device or a pipe
  bool no_link = false;       // a link as the last component: -1 with errno ELOOP
  bool nonblocking = false;   // opening never waits (on a FIFO or a device); the caller looks at
                              // what it opened (FactsOf) and then makes it blocking
  bool write_only = false;    // with write: not readable (a FIFO so opened needs a reader)
};

// The descriptor, or -1. refused_kind tells that the file was opened but is no regular file
// (the caller reports that as a read error).
int Open(const std::filesystem::path& path, const OpenHow& how, bool& refused_kind);

// What a path or an open file is: its form, link count and size.
struct PathFacts {
  FileForm form = FileForm::kMissing;
  uint64_t links = 1;
  int64_t size = 0;
};
// Of the name itself (follow false: a symbolic link is kSymbolicLink) or of what it points to.
// -1 with errno when it cannot be looked at (ENOENT: nothing there).
int LookAt(const std::filesystem::path& path, bool follow, PathFacts& facts);
int FactsOf(int fd, PathFacts& facts);
// Reads and writes on fd wait again after a nonblocking open.
int MakeBlocking(int fd);
int Close(int fd);

// Up to size bytes at the current offset: the count, 0 at the end, -1 on an error (never for an
// interrupted call).
long long ReadSome(int fd, void* data, size_t size);
long long WriteSome(int fd, const void* data, size_t size);
// At an offset, leaving the current one; the count, or -1.
long long ReadAt(int fd, void* data, size_t size, int64_t offset);
long long WriteAt(int fd, const void* data, size_t size, int64_t offset);

int64_t Tell(int fd);                  // -1 on an error
int SeekTo(int fd, int64_t offset);    // from the start
int SeekBy(int fd, int64_t distance);  // from the current offset
int Truncate(int fd, int64_t size);
int Sync(int fd);  // data and size on the disk; 0 where the file cannot be
// The data on the disk, and the size with it, but not the times (fdatasync); as Sync where the
// system has no such thing.
int SyncData(int fd);

struct Identity {
  uint64_t device, inode;
  int64_t size, changed_ns;
};
int Stat(int fd, Identity& id);

// 0 when done, 1 when this user may not give that owner or group, -1 on another error.
int SetOwnerAndMode(int fd, uint32_t uid, uint32_t gid, uint32_t mode);

int Remove(const std::filesystem::path& path);
int Rename(const std::filesystem::path& from, const std::filesystem::path& to);  // replaces `to`
int SyncDirectory(const std::filesystem::path& dir);

// Byte-range locks of the open file: two opens in one process exclude each other as two
// processes do. wait: block until taken (the caller's lock wait cuts it short). Unlocking a
// range releases every lock of this open inside it.
enum class Lock { kShared, kExclusive };
int LockRange(int fd, Lock kind, const locks::ByteRange& range, bool wait);
int UnlockRange(int fd, const locks::ByteRange& range);
// Whether any other open holds an exclusive lock on a byte of range: 1 yes, 0 no, -1 error.
int ExclusivelyHeld(int fd, const locks::ByteRange& range);
// Whether any other open holds a lock of either kind on a byte of range: 1 yes, 0 no, -1 error.
int Held(int fd, const locks::ByteRange& range);

// Ends the process at once, without the run time's exit handlers.
[[noreturn]] void EndProcess(int code);

}  // namespace dwx::file_system
