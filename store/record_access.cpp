#include "store/record_access.h"

#include <algorithm>
#include <span>
#include <vector>

#include "store/record_journal.h"

namespace dwx::record_access {

int64_t Position(int32_t index) {
  return static_cast<int64_t>(index) * static_cast<int64_t>(kRecordSize);
}

File OpenForRead(const std::filesystem::path& path) {
  return File(path, FileKind::kCharacterFile, File::Mode::Read);
}
File OpenForWrite(const std::filesystem::path& path) {
  return File(path, FileKind::kCharacterFile, File::Mode::ReadWrite);
}

void RefuseCut(const File& file) {
  FileFacts facts;
  facts.form = FileForm::kRegular;
  facts.through_link = file.through_link();
  if (const auto why = KindProblem(facts, FileKind::kCharacterFile, FileUse::kCut)) {
    RefuseFile(file.path(), *why);
  }
}

LockGuard::LockGuard(File& file) : file_(file) { file_.Lock(kLockTimeoutMs); }
LockGuard::~LockGuard() {
  try {
    if (file_.is_open()) file_.Unlock();
  } catch (...) {
    // closing the file releases the lock anyway
  }
}

WriteLock::WriteLock(File& file) : lock_(file) { RecoverJournal(file); }
WriteLock::WriteLock(File& file, Taken) : lock_(file, Taken{}) { RecoverJournal(file); }

void LockShared(File& file) {
  for (;;) {
    file.Lock(kLockTimeoutMs);
    if (!JournalPending(file.path())) return;
    file.Unlock();
    File writer = OpenForWrite(file.path());
    WriteLock lock(writer);
  }
}

int32_t ReadBlock(File& file, int32_t first, int32_t n, uint8_t* out, int32_t& count, bool recover,
                  File::Status* status) {
  if (recover) {
    LockShared(file);
  } else {
    file.Lock(kLockTimeoutMs);
  }
  try {
    const File::Status now = file.Stat();
    if (status) *status = now;
    count = WholeRecords(now.size);
    const int32_t got = std::clamp(count - first, 0, n);
    if (got > 0) {
      file.Seek(Position(first));
      file.ReadExact(out, static_cast<size_t>(got) * kRecordSize);
    }
    file.Unlock();
    return got;
  } catch (...) {
    file.Unlock();
    throw;
  }
}

ScanResult Scan(const std::filesystem::path& path, int32_t first, const RecordVisit& visit) {
  File file = OpenForRead(path);
  // A block no larger than the file was at the open: most files are much smaller than a block.
  const int32_t n = std::clamp(WholeRecords(file.Size()) - std::max(first, 0), 1, kBlock);
  std::vector<uint8_t> block(static_cast<size_t>(n) * kRecordSize);
  int32_t count = 0;
  File::Status first_seen{};
  for (int32_t index = std::max(first, 0);;) {
    const bool at_first = index == std::max(first, 0);
    const int32_t got =
        ReadBlock(file, index, n, block.data(), count, at_first, at_first ? &first_seen : nullptr);
    if (got == 0) break;
    for (int32_t i = 0; i < got; ++i) {
      std::span<const uint8_t, kRecordSize> bytes(
          block.data() + static_cast<size_t>(i) * kRecordSize, kRecordSize);
      if (visit(index + i, bytes)) return {index + i, std::max(count, index + i + 1), first_seen};
    }
    index += got;
  }
  file.Close();
  return {count, count, first_seen};
}

int16_t UserAt(File& file, int32_t index) {
  uint8_t number[2];
  file.Seek(Position(index));
  file.ReadExact(number, sizeof number);
  return UserNumberOf(number);
}

}  // namespace dwx::record_access
