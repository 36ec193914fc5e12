#include "common/record_journal.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/journal_codec.h"
#include "common/pstring.h"
#include "common/repairs.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/terminal.h"

namespace dwx {

namespace {

constexpr int64_t kEntryAt = static_cast<int64_t>(kNoteSize);

int64_t Position(int32_t index) {
  return static_cast<int64_t>(index) * static_cast<int64_t>(kRecordSize);
}

// The journal is the programs' own: opened without following a link, and taken only when it is
// a regular file; anything else in its place is refused with the open or read error.
File OpenJournalFile(const std::filesystem::path& path, File::Mode mode) {
  return File(path, mode, /*regular_only=*/true, /*no_link=*/true);
}

// True when something, of whatever kind, has the journal's name.
bool JournalNamed(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// The note as the journal holds it, for the file as it stands now.
std::optional<int32_t> ReadNote(File& journal, File& file) {
  if (journal.Size() < kEntryAt) return std::nullopt;
  std::vector<uint8_t> b(kNoteSize);
  journal.Seek(0);
  journal.ReadExact(b.data(), b.size());
  return DecodeNote(b, file.Stat());
}

// Puts back what the file held before the write: the old bytes, and the old length.
void RollBack(File& file, const JournalEntry& e) {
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
  if (JournalNamed(path)) return OpenJournalFile(path, File::Mode::ReadWrite);
  File journal = OpenJournalFile(path, File::Mode::OpenOrCreate);
  SyncDirectory(path.parent_path());
  return journal;
}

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

}  // namespace

std::filesystem::path JournalPath(const std::filesystem::path& character_file) {
  std::filesystem::path path = character_file;
  path.replace_extension(".JNL");
  return path;
}

bool JournalPending(const std::filesystem::path& character_file) {
  // Never a link or anything but a regular file: no write of ours left that.
  const std::filesystem::path path = JournalPath(character_file);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) return false;
  const auto size = std::filesystem::file_size(path, ec);
  return !ec && size > static_cast<uintmax_t>(kEntryAt);
}

std::optional<int32_t> NotedFreeSlotBound(File& file) {
  const std::filesystem::path path = JournalPath(file.path());
  if (!JournalNamed(path)) return std::nullopt;
  File journal = OpenJournalFile(path, File::Mode::Read);
  return ReadNote(journal, file);
}

void RecoverJournal(File& file) {
  if (!JournalPending(file.path())) return;
  File journal = OpenJournalFile(JournalPath(file.path()), File::Mode::ReadWrite);
  const int64_t size = journal.Size() - kEntryAt;
  std::vector<uint8_t> bytes(static_cast<size_t>(std::clamp<int64_t>(size, 0, kMaxEntrySize + 1)));
  journal.Seek(kEntryAt);
  journal.ReadExact(bytes.data(), bytes.size());
  const std::optional<JournalEntry> decoded = DecodeEntry(bytes);
  const File::Status st = file.Stat();
  if (!decoded || decoded->device != st.device || decoded->inode != st.inode) {
    journal.Truncate(kEntryAt);
    ReportRepair(file.path(), Repair::kJournalDiscarded);
    return;
  }
  const JournalEntry& e = *decoded;
  if (!EntryFits(e, st)) {
    // Not what a write leaves: putting it back could cut records off or write past them.
    journal.Truncate(kEntryAt);
    ReportRepair(file.path(), Repair::kJournalMisfit);
    return;
  }
  RecordBytes now{};
  file.Seek(Position(e.index));
  file.ReadExact(now.data(), now.size());
  if (now == e.new_bytes) {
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
  const File::Status before = file.Stat();
  if (index < 0 || index > WholeRecords(before.size)) {
    throw IoError{"write", file.path().string(), EINVAL};
  }
  if (index >= kMaxRecords) throw IoError{"write", file.path().string(), EFBIG};
  JournalEntry e;
  e.index = index;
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
  const std::vector<uint8_t> entry = EncodeEntry(e);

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
