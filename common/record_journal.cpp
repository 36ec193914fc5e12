#include "common/record_journal.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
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

// The journal file begins with the free-slot note; the entry of a write follows it.
// Note layout: "DWXF", bound (4), device (8), inode (8), size (8), change time (8), 12 zero
// bytes, checksum (8) of all the rest.
constexpr uint8_t kNoteMagic[4] = {'D', 'W', 'X', 'F'};
constexpr size_t kNoteSize = 64;
constexpr size_t kNoteChecksumAt = 56;
constexpr int64_t kEntryAt = static_cast<int64_t>(kNoteSize);

struct Entry {
  int32_t index = 0;
  int64_t old_size = 0;
  uint64_t device = 0, inode = 0;
  std::vector<uint8_t> old_bytes;
  std::array<uint8_t, kRecordSize> new_bytes{};
};

int64_t Position(int32_t index) {
  return static_cast<int64_t>(index) * static_cast<int64_t>(kRecordSize);
}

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

// FNV-1a, 64 bits, over the bytes without the checksum field at skip.
uint64_t Checksum(std::span<const uint8_t> bytes, size_t skip = kChecksumAt) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i >= skip && i < skip + 8) continue;
    h = (h ^ bytes[i]) * 0x100000001b3ULL;
  }
  return h;
}

std::vector<uint8_t> EncodeNote(int32_t bound, const File::Status& st) {
  std::vector<uint8_t> b(kNoteSize, 0);
  std::memcpy(b.data(), kNoteMagic, sizeof kNoteMagic);
  Put32(b, 4, static_cast<uint32_t>(bound));
  Put64(b, 8, st.device);
  Put64(b, 16, st.inode);
  Put64(b, 24, static_cast<uint64_t>(st.size));
  Put64(b, 32, static_cast<uint64_t>(st.changed_ns));
  Put64(b, kNoteChecksumAt, Checksum(b, kNoteChecksumAt));
  return b;
}

std::optional<int32_t> DecodeNote(std::span<const uint8_t> b, const File::Status& st) {
  if (b.size() != kNoteSize || std::memcmp(b.data(), kNoteMagic, sizeof kNoteMagic) != 0 ||
      Get64(b, kNoteChecksumAt) != Checksum(b, kNoteChecksumAt)) {
    return std::nullopt;
  }
  const File::Status noted{Get64(b, 8), Get64(b, 16), static_cast<int64_t>(Get64(b, 24)),
                           static_cast<int64_t>(Get64(b, 32))};
  if (noted != st) return std::nullopt;
  return static_cast<int32_t>(Get32(b, 4));
}

// The note as the journal holds it, for the file as it stands now.
std::optional<int32_t> ReadNote(File& journal, File& file) {
  if (journal.Size() < kEntryAt) return std::nullopt;
  std::vector<uint8_t> b(kNoteSize);
  journal.Seek(0);
  journal.ReadExact(b.data(), b.size());
  return DecodeNote(b, file.Stat());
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
  e.old_bytes.assign(b.begin() + kHeaderSize,
                     b.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + old_length));
  std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + old_length), kRecordSize,
              e.new_bytes.begin());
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
  // (made read-write; the note is read through it too)
  const std::filesystem::path path = JournalPath(character_file);
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return File(path, File::Mode::ReadWrite, true);
  File journal(path, File::Mode::OpenOrCreate, true);
  SyncDirectory(path.parent_path());
  return journal;
}

}  // namespace

// The free-slot note follows a write: a record freed below the bound lowers it, the slot at the
// bound taken raises it. Without a note, what the writer knows is noted.
void NoteWrite(File& file, int32_t index, std::span<const uint8_t, kRecordSize> bytes,
               std::optional<int32_t> noted, int32_t none_free_below) {
  int32_t bound = -1;
  const bool freed = GetInt16(bytes, 0) == 0;
  if (noted) {
    bound = freed ? std::min(*noted, index) : (index == *noted ? *noted + 1 : *noted);
  } else if (none_free_below >= 0 && !freed) {
    bound = index == none_free_below ? index + 1 : none_free_below;
  }
  if (bound < 0) return;
  const std::vector<uint8_t> note = EncodeNote(bound, file.Stat());
  File journal = OpenJournal(file.path());
  journal.Seek(0);
  journal.Write(note.data(), note.size());
}

std::filesystem::path JournalPath(const std::filesystem::path& character_file) {
  std::filesystem::path path = character_file;
  path.replace_extension(".JNL");
  return path;
}

bool JournalPending(const std::filesystem::path& character_file) {
  struct stat st {};
  return ::stat(JournalPath(character_file).c_str(), &st) == 0 && st.st_size > kEntryAt;
}

std::optional<int32_t> NotedFreeSlotBound(File& file) {
  const std::filesystem::path path = JournalPath(file.path());
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  File journal(path, File::Mode::Read, true);
  return ReadNote(journal, file);
}

void RecoverJournal(File& file) {
  if (!JournalPending(file.path())) return;
  File journal(JournalPath(file.path()), File::Mode::ReadWrite, true);
  const int64_t size = journal.Size() - kEntryAt;
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<int64_t>(size, kMaxJournal + 1)));
  journal.Seek(kEntryAt);
  journal.ReadExact(bytes.data(), bytes.size());
  Entry e;
  const File::Status st = file.Stat();
  if (!Decode(bytes, e) || e.device != st.device || e.inode != st.inode) {
    journal.Truncate(kEntryAt);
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
    journal.Truncate(kEntryAt);  // the write had finished
    return;
  }
  RollBack(file, e);
  journal.Truncate(kEntryAt);
  ReportRepair(file.path(), Repair::kWriteRolledBack);
}

bool WriteRecordDurably(File& file, int32_t index, std::span<const uint8_t, kRecordSize> bytes,
                        int32_t none_free_below) {
  SignalHold hold;
  Entry e;
  e.index = index;
  const File::Status before = file.Stat();
  e.old_size = before.size;
  e.device = before.device;
  e.inode = before.inode;
  const int64_t at = Position(index);
  e.old_bytes.resize(static_cast<size_t>(std::clamp<int64_t>(e.old_size - at, 0, kRecordSize)));
  if (!e.old_bytes.empty()) {
    file.Seek(at);
    file.ReadExact(e.old_bytes.data(), e.old_bytes.size());
  }
  const bool append = at >= before.size - before.size % static_cast<int64_t>(kRecordSize);
  if (append) {
    // Past the last whole record a torn write is a partial record, which is no record: the file
    // reads as before. The sync is the caller's, after the lock, so that appends share syncs.
    const std::optional<int32_t> noted = NotedFreeSlotBound(file);
    try {
      file.Seek(at);
      file.Write(bytes.data(), bytes.size());
    } catch (const IoError&) {
      try {
        RollBack(file, e);
      } catch (const IoError&) {
        // a partial record is left, read as none
      }
      throw;
    }
    NoteWrite(file, index, bytes, noted, none_free_below);
    return true;
  }
  std::copy(bytes.begin(), bytes.end(), e.new_bytes.begin());
  const std::vector<uint8_t> entry = Encode(e);

  File journal = OpenJournal(file.path());
  const std::optional<int32_t> noted = ReadNote(journal, file);
  try {
    journal.Seek(kEntryAt);
    journal.Write(entry.data(), entry.size());
    journal.Sync();
  } catch (const IoError&) {
    // The record is untouched: the journal goes.
    try {
      journal.Truncate(kEntryAt);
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
      journal.Truncate(kEntryAt);
    } catch (const IoError&) {
      // the journal stays: the next program to take the lock rolls the write back
    }
    throw;
  }
  journal.Truncate(kEntryAt);

  NoteWrite(file, index, bytes, noted, none_free_below);
  return false;
}

}  // namespace dwx
