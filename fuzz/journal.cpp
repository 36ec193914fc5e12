// The journal beside a character file, whatever it holds: a small character file (0 to 3
// records, perhaps a partial one) and a journal made from the input, raw or as an entry and a
// note sealed with a valid checksum for that file. Then the next program recovers it, and a
// record is written. Properties: recovery never leaves the file shorter than its whole records
// or longer than it was, changes at most the one record the entry names (and only when the entry
// decodes), and leaves no journal pending; a decoded entry encodes to the same bytes; a note's
// bound lies within the records; the write changes only its record and grows the file by at most
// that record, and one past the records is refused. A journal larger than a journal may be is
// none: the file stays as it was, and the note's read and the write are refused.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/character.h"
#include "fuzz/check.h"
#include "fuzz/file_inputs.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "store/free_slot_note.h"
#include "store/journal_codec.h"
#include "store/record_journal.h"
#include "store/store.h"

namespace {

using fuzz::Input;
using fuzz::ReadAll;
using fuzz::WorkDir;
using fuzz::WriteAll;

constexpr int64_t kRecord = static_cast<int64_t>(dwx::kRecordSize);

// The records (whole, of the shorter file) in which a and b differ.
std::vector<int64_t> ChangedRecords(const std::string& a, const std::string& b) {
  std::vector<int64_t> changed;
  const int64_t whole = static_cast<int64_t>(std::min(a.size(), b.size())) / kRecord;
  for (int64_t i = 0; i < whole; ++i) {
    if (a.compare(static_cast<size_t>(i * kRecord), dwx::kRecordSize, b,
                  static_cast<size_t>(i * kRecord), dwx::kRecordSize) != 0) {
      changed.push_back(i);
    }
  }
  return changed;
}

dwx::File::Status StatOf(const std::filesystem::path& path) {
  dwx::File file(path, dwx::File::Mode::Read);
  return file.Stat();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static WorkDir dir("journal");
  const std::filesystem::path file = dir.path / "G1.DAT";
  const std::filesystem::path journal = dwx::JournalPath(file);
  Input in{data, size};

  const auto records = static_cast<int64_t>(in.Take(1) % 4);
  const uint64_t partial_choice = in.Take(2);
  const int64_t partial =
      partial_choice % 3 == 0 ? 0 : static_cast<int64_t>(partial_choice % kRecord);
  const uint64_t flags = in.Take(1);
  const bool sealed = flags & 1, noted = flags & 2, same_file = flags & 4, write = flags & 8;
  const bool finished = flags & 16;  // the entry's new bytes are what the record holds

  std::string before;
  for (int64_t i = 0; i < records; ++i) {
    std::string record(dwx::kRecordSize, static_cast<char>('a' + i));
    record[0] = static_cast<char>(i + 1);
    record[1] = 0;
    before += record;
  }
  before += std::string(static_cast<size_t>(partial), 'p');
  WriteAll(file, before);
  const dwx::File::Status st = StatOf(file);
  const int32_t whole = dwx::WholeRecords(static_cast<int64_t>(before.size()));

  std::string note(dwx::kNoteSize, '\0');
  if (noted) {
    const auto bound = static_cast<int32_t>(in.Take(4));
    const std::vector<uint8_t> b = dwx::EncodeNote(bound, st);
    note.assign(b.begin(), b.end());
  }
  std::optional<dwx::JournalEntry> entry;
  std::string entry_bytes;
  if (sealed) {
    dwx::JournalEntry e;
    e.index = static_cast<int32_t>(in.Take(4));
    e.old_size = static_cast<int64_t>(in.Take(8));
    e.device = same_file ? st.device : in.Take(8);
    e.inode = same_file ? st.inode : in.Take(8);
    e.old_bytes.resize(in.Take(2) % (dwx::kRecordSize + 1));
    for (uint8_t& b : e.old_bytes) b = static_cast<uint8_t>(in.Take(1));
    for (uint8_t& b : e.new_bytes) b = static_cast<uint8_t>(in.Take(1));
    if (finished && e.index >= 0 && e.index < whole) {
      std::copy_n(before.begin() + e.index * kRecord, dwx::kRecordSize, e.new_bytes.begin());
    }
    const std::vector<uint8_t> b = dwx::EncodeEntry(e);
    entry_bytes.assign(b.begin(), b.end());
    entry = dwx::DecodeEntry(b);
    FUZZ_REQUIRE(entry && dwx::EncodeEntry(*entry) == b);
  } else {
    const std::vector<uint8_t> b = in.Rest();
    entry_bytes.assign(b.begin(), b.end());
    entry = dwx::DecodeEntry(b);
    if (entry) FUZZ_REQUIRE(dwx::EncodeEntry(*entry) == b);
  }
  WriteAll(journal, note + entry_bytes);
  // Larger than a journal may be: no journal of ours, so nothing reads it and every write is
  // refused.
  const bool refused = dwx::JournalProblem(file).has_value();

  bool recovered = true;
  try {
    dwx::RecoverCharacterFile(file);
  } catch (const dwx::IoError&) {
    recovered = false;
  }
  FUZZ_REQUIRE(recovered);
  const std::string after = ReadAll(file);
  FUZZ_REQUIRE(static_cast<int64_t>(after.size()) >= whole * kRecord);
  FUZZ_REQUIRE(after.size() <= before.size());
  const std::vector<int64_t> changed = ChangedRecords(before, after);
  FUZZ_REQUIRE(changed.size() <= 1);
  if (!changed.empty()) FUZZ_REQUIRE(entry && entry->index == changed[0]);
  FUZZ_REQUIRE(!dwx::JournalPending(file));
  if (refused) FUZZ_REQUIRE(after == before);

  try {
    dwx::File f(file, dwx::File::Mode::Read);
    const std::optional<int32_t> bound = dwx::NotedFreeSlotBound(f);
    FUZZ_REQUIRE(!refused);
    if (bound) FUZZ_REQUIRE(*bound >= 0 && *bound <= dwx::WholeRecords(f.Size()));
  } catch (const dwx::IoError& e) {
    FUZZ_REQUIRE(refused && !e.reason.empty());
  }

  if (write) {
    const int32_t now = dwx::WholeRecords(static_cast<int64_t>(after.size()));
    const auto index = static_cast<int32_t>(in.Take(1) % static_cast<uint64_t>(now + 2));
    dwx::CharacterRecord rec;
    dwx::MakeDefaultCharacter(rec, static_cast<int16_t>(in.Take(2)), "FUZZ");
    try {
      dwx::WriteRecord(file, index, dwx::EncodeCharacter(rec));
      FUZZ_REQUIRE(index <= now && !refused);
    } catch (const dwx::IoError& e) {
      if (refused) {
        FUZZ_REQUIRE(!e.reason.empty() && ReadAll(file) == after);
      } else {
        FUZZ_REQUIRE(index > now && e.err == EINVAL);
      }
      return 0;
    }
    const std::string written = ReadAll(file);
    FUZZ_REQUIRE(static_cast<int64_t>(written.size()) >= now * kRecord);
    FUZZ_REQUIRE(written.size() <= after.size() + dwx::kRecordSize);
    const dwx::RecordBytes bytes = dwx::EncodeCharacter(rec);
    FUZZ_REQUIRE(written.compare(static_cast<size_t>(index * kRecord), dwx::kRecordSize,
                                 std::string(bytes.begin(), bytes.end())) == 0);
    for (const int64_t i : ChangedRecords(after, written)) FUZZ_REQUIRE(i == index);
  }
  return 0;
}
