#pragma once
// The search for an occupied record (UserNumber not 0) in a character file.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "common/character.h"

namespace dwx {

struct FoundRecord {
  int32_t index = 0;
  RecordBytes bytes{};
};

// Visits the records from start on, one step forward or backward each time and wrapping at
// either end, until one is occupied; every record is visited at most once. A start outside the
// file begins at record 0. Nothing when the file holds no occupied record. The file is read in
// small blocks under the shared lock, never past its end.
std::optional<FoundRecord> FindOccupiedRecord(const std::filesystem::path& file, int32_t start,
                                              bool forward);

}  // namespace dwx
