#pragma once
// Test support: a character file's records read straight from its bytes.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/character.h"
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

}  // namespace dwx::testing
