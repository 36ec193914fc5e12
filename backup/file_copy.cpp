#include "backup/file_copy.h"

#include <algorithm>
#include <vector>

#include "common/character.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "store/store.h"

namespace dwx {

namespace {

constexpr int kLockTimeoutMs = 5000;
// A copy waits this many times as long for the shared lock: nodes saving without a pause keep
// a reader waiting, and a nightly job had better be late than fail.
constexpr int kLockTries = 12;
constexpr size_t kChunk = 1 << 20;

// Copies n bytes from in's position 0 to out.
void CopyBytes(File& in, File& out, int64_t n) {
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(n, kChunk)));
  in.Seek(0);
  for (int64_t left = n; left > 0;) {
    const size_t part = static_cast<size_t>(std::min<int64_t>(left, kChunk));
    in.ReadExact(buffer.data(), part);
    out.Write(buffer.data(), part);
    left -= static_cast<int64_t>(part);
  }
}

}  // namespace

int64_t CopyCharacterFile(const std::filesystem::path& from, File& out) {
  File in(from, FileKind::kCharacterFile, File::Mode::Read);
  // The shared lock, taken when no journal is pending: a write that did not finish is rolled
  // back first (under the exclusive lock), and no write can begin while the lock is held.
  for (int tries = 1;; ++tries) {
    try {
      in.Lock(kLockTimeoutMs);
    } catch (const IoError& e) {
      if (e.op != "lock" || tries >= kLockTries) throw;
      continue;
    }
    if (!JournalPending(from)) break;
    in.Unlock();
    RecoverCharacterFile(from);
  }
  int64_t records = 0;
  try {
    records = in.Size() / static_cast<int64_t>(kRecordSize);
    CopyBytes(in, out, records * static_cast<int64_t>(kRecordSize));
  } catch (...) {
    in.Unlock();
    throw;
  }
  in.Unlock();
  in.Close();
  out.Sync();
  out.Close();
  return records;
}

SetRecords CopySetCharacterFile(const std::filesystem::path& from, File& out) {
  File in(from, FileKind::kBackupCopy, File::Mode::Read);
  const int64_t size = in.Size();
  SetRecords copied;
  copied.records = size / static_cast<int64_t>(kRecordSize);
  copied.left_out = size % static_cast<int64_t>(kRecordSize);
  CopyBytes(in, out, copied.records * static_cast<int64_t>(kRecordSize));
  in.Close();
  out.Sync();
  out.Close();
  return copied;
}

int64_t CopyPlainFile(const std::filesystem::path& from, FileKind kind, File& out) {
  File in(from, kind, File::Mode::Read);
  const int64_t size = in.Size();
  CopyBytes(in, out, size);
  in.Close();
  out.Sync();
  out.Close();
  return size;
}

}  // namespace dwx
