#include "store/free_slot_note.h"

#include <algorithm>
#include <cstring>

#include "store/journal_fields.h"
#include "store/journal_file.h"
#include "store/record_journal.h"

namespace dwx {

namespace {

using journal_fields::Checksum;
using journal_fields::Get32;
using journal_fields::Get64;
using journal_fields::Put32;
using journal_fields::Put64;
using journal_file::JournalNamed;
using journal_file::kEntryAt;
using journal_file::OpenJournal;
using journal_file::OpenJournalFile;

constexpr uint8_t kNoteMagic[4] = {'D', 'W', 'X', 'F'};
constexpr size_t kNoteChecksumAt = 56;

}  // namespace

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
  const auto bound = static_cast<int32_t>(Get32(b, 4));
  if (bound < 0 || bound > WholeRecords(st.size)) return std::nullopt;
  return bound;
}

std::optional<int32_t> NotedFreeSlotBound(File& file) {
  if (!JournalNamed(JournalPath(file.path()))) return std::nullopt;
  File journal = OpenJournalFile(file, File::Mode::Read);
  return ReadNote(journal, file);
}

std::optional<int32_t> ReadNote(File& journal, File& file) {
  if (journal.Size() < kEntryAt) return std::nullopt;
  std::vector<uint8_t> b(kNoteSize);
  journal.Seek(0);
  journal.ReadExact(b.data(), b.size());
  return DecodeNote(b, file.Stat());
}

void NoteWrite(File& file, int32_t index, std::span<const uint8_t, kRecordSize> bytes,
               std::optional<int32_t> noted, int32_t none_free_below, File* journal) {
  int32_t bound = -1;
  const bool freed = UserNumberOf(bytes) == 0;
  if (noted) {
    bound = freed ? std::min(*noted, index) : (index == *noted ? *noted + 1 : *noted);
  } else if (none_free_below >= 0 && !freed) {
    bound = index == none_free_below ? index + 1 : none_free_below;
  }
  if (bound < 0) return;
  const std::vector<uint8_t> note = EncodeNote(bound, file.Stat());
  File opened;
  if (!journal) {
    opened = OpenJournal(file);
    journal = &opened;
  }
  journal->Seek(0);
  journal->Write(note.data(), note.size());
}

}  // namespace dwx
