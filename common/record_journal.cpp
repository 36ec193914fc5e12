#include "common/record_journal.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "common/pstring.h"
#include "common/repairs.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/terminal.h"

namespace dwx {

namespace {

// Layout, little-endian: "DWXJ", record index (4), old file size (8), device (8), inode (8),
// old length (4), 4 zero bytes, checksum (8) of all the rest; then the old bytes of the
// record (as many as the file held, up to a record) and the new record.
constexpr uint8_t kMagic[4] = {'D', 'W', 'X', 'J'};
constexpr size_t kHeaderSize = 48;
constexpr size_t kChecksumAt = 40;
constexpr size_t kMaxJournal = kHeaderSize + 2 * kRecordSize;

struct Entry {
  int32_t index = 0;
  int64_t old_size = 0;
  uint64_t device = 0, inode = 0;
  std::vector<uint8_t> old_bytes;
  std::array<uint8_t, kRecordSize> new_bytes{};
};

int64_t Position(int32_t index) { return static_cast<int64_t>(index) * static_cast<int64_t>(kRecordSize); }

void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint64_t Get64(std::span<const uint8_t> b, size_t at) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(std::span<const uint8_t> b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}

// FNV-1a, 64 bits, over the journal without its checksum field.
uint64_t Checksum(std::span<const uint8_t> journal) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < journal.size(); ++i) {
    if (i >= kChecksumAt && i < kChecksumAt + 8) continue;
    h = (h ^ journal[i]) * 0x100000001b3ULL;
  }
  return h;
}

std::vector<uint8_t> Encode(const Entry& e) {
  std::vector<uint8_t> b(kHeaderSize + e.old_bytes.size() + kRecordSize, 0);
  std::memcpy(b.data(), kMagic, sizeof kMagic);
  Put32(b, 4, static_cast<uint32_t>(e.index));
  Put64(b, 8, static_cast<uint64_t>(e.old_size));
  Put64(b, 16, e.device);
  Put64(b, 24, e.inode);
  Put32(b, 32, static_cast<uint32_t>(e.old_bytes.size()));
  std::copy(e.old_bytes.begin(), e.old_bytes.end(), b.begin() + kHeaderSize);
  std::copy(e.new_bytes.begin(), e.new_bytes.end(),
            b.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + e.old_bytes.size()));
  Put64(b, kChecksumAt, Checksum(b));
  return b;
}

// False for an incomplete or damaged journal.
bool Decode(std::span<const uint8_t> b, Entry& e) {
  if (b.size() < kHeaderSize || std::memcmp(b.data(), kMagic, sizeof kMagic) != 0) return false;
  const uint32_t old_length = Get32(b, 32);
  if (old_length > kRecordSize || b.size() != kHeaderSize + old_length + kRecordSize) return false;
  if (Get64(b, kChecksumAt) != Checksum(b)) return false;
  e.index = static_cast<int32_t>(Get32(b, 4));
  e.old_size = static_cast<int64_t>(Get64(b, 8));
  e.device = Get64(b, 16);
  e.inode = Get64(b, 24);
  e.old_bytes.assign(b.begin() + kHeaderSize, b.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + old_length));
  std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + old_length), kRecordSize, e.new_bytes.begin());
  return e.index >= 0 && e.old_size >= 0;
}

// Puts back what the file held before the write: the old bytes, and the old length.
void RollBack(File& file, const Entry& e) {
  SignalHold hold;
  if (!e.old_bytes.empty()) {
    file.Seek(Position(e.index));
    file.Write(e.old_bytes.data(), e.old_bytes.size());
  }
  if (file.Size() > e.old_size) file.Truncate(e.old_size);
  file.Sync();
}

// The journal, made when missing; a new one is synced into its directory before it is relied on.
File OpenJournal(const std::filesystem::path& character_file) {
  const std::filesystem::path path = JournalPath(character_file);
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return File(path, File::Mode::ReadWrite, true);
  File journal(path, File::Mode::OpenOrCreate, true);
  SyncDirectory(path.parent_path());
  return journal;
}

}  // namespace

std::filesystem::path JournalPath(const std::filesystem::path& character_file) {
  std::filesystem::path path = character_file;
  path.replace_extension(".JNL");
  return path;
}

bool JournalPending(const std::filesystem::path& character_file) {
  struct stat st {};
  return ::stat(JournalPath(character_file).c_str(), &st) == 0 && st.st_size != 0;
}

void RecoverJournal(File& file) {
  if (!JournalPending(file.path())) return;
  File journal(JournalPath(file.path()), File::Mode::ReadWrite, true);
  const int64_t size = journal.Size();
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<int64_t>(size, kMaxJournal + 1)));
  journal.ReadExact(bytes.data(), bytes.size());
  Entry e;
  const auto [device, inode] = file.Identity();
  if (!Decode(bytes, e) || e.device != device || e.inode != inode) {
    journal.Truncate(0);
    ReportRepair(file.path(), Repair::kJournalDiscarded);
    return;
  }
  std::array<uint8_t, kRecordSize> now{};
  size_t have = 0;
  if (file.Size() >= Position(e.index) + static_cast<int64_t>(kRecordSize)) {
    file.Seek(Position(e.index));
    file.ReadExact(now.data(), now.size());
    have = now.size();
  }
  if (have == kRecordSize && now == e.new_bytes) {
    journal.Truncate(0);  // the write had finished
    return;
  }
  RollBack(file, e);
  journal.Truncate(0);
  ReportRepair(file.path(), Repair::kWriteRolledBack);
}

void WriteRecordDurably(File& file, int32_t index, std::span<const uint8_t, kRecordSize> bytes) {
  SignalHold hold;
  Entry e;
  e.index = index;
  e.old_size = file.Size();
  std::tie(e.device, e.inode) = file.Identity();
  const int64_t at = Position(index);
  e.old_bytes.resize(static_cast<size_t>(std::clamp<int64_t>(e.old_size - at, 0, kRecordSize)));
  if (!e.old_bytes.empty()) {
    file.Seek(at);
    file.ReadExact(e.old_bytes.data(), e.old_bytes.size());
  }
  std::copy(bytes.begin(), bytes.end(), e.new_bytes.begin());
  const std::vector<uint8_t> entry = Encode(e);

  File journal = OpenJournal(file.path());
  try {
    journal.Seek(0);
    journal.Write(entry.data(), entry.size());
    journal.Sync();
  } catch (const IoError&) {
    // The record is untouched: the journal goes.
    try {
      journal.Truncate(0);
    } catch (const IoError&) {
      // an incomplete journal is discarded by the next writer
    }
    throw;
  }
  try {
    file.Seek(at);
    file.Write(bytes.data(), bytes.size());
    file.Sync();
  } catch (const IoError&) {
    try {
      RollBack(file, e);
      journal.Truncate(0);
    } catch (const IoError&) {
      // the journal stays: the next program to take the lock rolls the write back
    }
    throw;
  }
  journal.Truncate(0);
}

}  // namespace dwx
