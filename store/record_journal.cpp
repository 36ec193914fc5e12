#include "store/record_journal.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_names.h"
#include "platform/terminal.h"
#include "store/free_slot_note.h"
#include "store/journal_codec.h"
#include "store/journal_file.h"
#include "store/record_access.h"
#include "store/repairs.h"

namespace dwx {

namespace {

using journal_file::kEntryAt;
using journal_file::OpenJournal;
using journal_file::OpenJournalFile;

int64_t Position(int32_t index) {
  return static_cast<int64_t>(index) * static_cast<int64_t>(kRecordSize);
}

// Puts back what the file held before the write: the old bytes, and the old length. cut: the
// file may be made shorter (bytes past the records that a journal left, rather than this
// write, are never cut through a link).
void RollBack(File& file, const JournalEntry& e, bool cut = true) {
  SignalHold hold;
  if (!e.old_bytes.empty()) {
    file.Seek(Position(e.index));
    file.Write(e.old_bytes.data(), e.old_bytes.size());
  }
  if (cut && file.Size() > e.old_size) file.Truncate(e.old_size);
  file.Sync();
}

// An append over a partial record writes over bytes that are no record; through a link those
// may be another's. Refused before anything is written.
void RefuseAppendOverPartial(File& file, int64_t size) {
  if (size % static_cast<int64_t>(kRecordSize) != 0) record_access::RefuseCut(file);
}

}  // namespace

std::filesystem::path JournalPath(const std::filesystem::path& character_file) {
  std::filesystem::path path = character_file;
  path.replace_extension(names::kJournalExtension);
  return path;
}

namespace {

// The journal as it stands: what is wrong with it as the file's journal, and whether it holds
// an entry.
struct JournalLook {
  std::optional<std::string> problem;
  bool pending = false;
};

JournalLook LookAtJournal(const std::filesystem::path& character_file) {
  const std::filesystem::path path = JournalPath(character_file);
  const FileFacts facts = LookAt(path, FileKind::kJournal);
  JournalLook look;
  look.problem = KindProblem(facts, FileKind::kJournal, FileUse::kRead);
  if (look.problem || facts.form != FileForm::kRegular) return look;
  std::error_code ec;
  if (std::filesystem::equivalent(path, character_file, ec)) {
    look.problem = SameFileProblem(FileKind::kJournal, character_file.filename().string());
    return look;
  }
  look.pending = facts.size > kEntryAt;
  return look;
}

}  // namespace

std::optional<std::string> JournalProblem(const std::filesystem::path& character_file) {
  return LookAtJournal(character_file).problem;
}

bool JournalPending(const std::filesystem::path& character_file) {
  return LookAtJournal(character_file).pending;
}

void RecoverJournal(File& file) {
  const JournalLook look = LookAtJournal(file.path());
  if (look.problem) RefuseFile(JournalPath(file.path()), *look.problem);
  if (!look.pending) return;
  File journal = OpenJournalFile(file, File::Mode::ReadWrite);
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
  RollBack(file, e, !file.through_link());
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
    RefuseAppendOverPartial(file, before.size);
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

  File journal = OpenJournal(file);
  const std::optional<int32_t> noted = ReadNote(journal, file);
  // The entry goes in with the note cleared, in one write and one sync (the journal grows:
  // Sync). The note comes back after the record (NoteWrite), for the file as it then stands.
  std::vector<uint8_t> cleared_and_entry(static_cast<size_t>(kEntryAt), 0);
  cleared_and_entry.insert(cleared_and_entry.end(), entry.begin(), entry.end());
  try {
    journal.Seek(0);
    journal.Write(cleared_and_entry.data(), cleared_and_entry.size());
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
    // The record is written over bytes the file holds: its size stays, so SyncData puts on the
    // disk all that a reader of it needs, as Sync would, but not its times. Nothing relies on
    // those after a power cut: the journal's entry names the file by device and inode, and the
    // free-slot note, which also holds the time of the last change, was cleared with the
    // entry's sync above, so no note made before this write is taken for one made after it
    // (the file may come back with its old times and its new record).
    file.SyncData();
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

  NoteWrite(file, index, bytes, noted, none_free_below, &journal);
  return false;
}

}  // namespace dwx

namespace dwx {

void AppendRecordsDurably(File& file, std::span<const uint8_t> records, int32_t none_free_below) {
  SignalHold hold;
  const File::Status before = file.Stat();
  const int32_t count = WholeRecords(before.size);
  const auto n = static_cast<int32_t>(records.size() / kRecordSize);
  if (n == 0 || records.size() % kRecordSize != 0) {
    throw IoError{"write", file.path().string(), EINVAL};
  }
  if (count > kMaxRecords - n) throw IoError{"write", file.path().string(), EFBIG};
  RefuseAppendOverPartial(file, before.size);
  JournalEntry e;  // what a failed write puts back: the old length
  e.index = count;
  e.old_size = before.size;
  const std::optional<int32_t> noted = NotedFreeSlotBound(file);
  try {
    file.Seek(Position(count));
    file.Write(records.data(), records.size());
  } catch (const IoError&) {
    try {
      RollBack(file, e);
    } catch (const IoError&) {
      // partial records are left, read as none
    }
    throw;
  }
  const int32_t last = count + n - 1;
  const std::span<const uint8_t, kRecordSize> last_bytes(
      records.data() + static_cast<size_t>(n - 1) * kRecordSize, kRecordSize);
  // None free below the first one appended: then none below the end either.
  NoteWrite(file, last, last_bytes, none_free_below == count ? std::optional<int32_t>(last) : noted,
            -1);
}

}  // namespace dwx
