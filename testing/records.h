#pragma once
// Test support: a character file's records read straight from its bytes, and a write torn by a
// killed writer.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/character.h"
#include "platform/file.h"
#include "store/store.h"
#include "testing/child_process.h"
#include "testing/session.h"

namespace dwx::testing {

// Record index of the file (0-based); throws std::out_of_range past its whole records.
inline CharacterRecord RecordAt(const std::filesystem::path& file, int32_t index) {
  const std::string bytes = ReadFile(file);
  const size_t at = static_cast<size_t>(index) * kRecordSize;
  if (index < 0 || at + kRecordSize > bytes.size()) throw std::out_of_range("no such record");
  RecordBytes rb{};
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, rb.begin());
  return DecodeCharacter(rb);
}

// Every whole record of the file, in order.
inline std::vector<CharacterRecord> AllRecords(const std::filesystem::path& file) {
  std::vector<CharacterRecord> records;
  const size_t whole = ReadFile(file).size() / kRecordSize;
  for (size_t i = 0; i < whole; ++i) records.push_back(RecordAt(file, static_cast<int32_t>(i)));
  return records;
}

// Leaves file as a writer of rec over record index leaves it when killed halfway through the
// record's write: the journal complete, the record half new, half old (rec must differ from the
// old record in both halves). False when no crash point does that.
inline bool TearRecordWrite(const std::filesystem::path& file, int32_t index,
                            const CharacterRecord& rec) {
  const std::string before = ReadFile(file);
  const RecordBytes bytes = EncodeCharacter(rec);
  std::string written = before;
  written.replace(static_cast<size_t>(index) * kRecordSize, kRecordSize,
                  std::string(bytes.begin(), bytes.end()));
  for (long k = 1; k < 20; ++k) {
    WriteFile(file, before);
    std::filesystem::remove(JournalPath(file));
    ChildProcess writer([&] {
      file_faults::CrashAfter(k, file_faults::Crash::kTornWrite);
      WriteRecord(file, index, EncodeCharacter(rec));
      return 0;
    });
    if (!writer.started() || writer.Wait() < 0) return false;
    const std::string now = ReadFile(file);
    if (JournalPending(file) && now != before && now != written) return true;
  }
  return false;
}

}  // namespace dwx::testing
