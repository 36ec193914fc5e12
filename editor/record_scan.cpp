#include "editor/record_scan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/pstring.h"
#include "store/store.h"

namespace dwx {

namespace {

constexpr int32_t kBlockRecords = 256;

}  // namespace

std::optional<FoundRecord> FindOccupiedRecord(const std::filesystem::path& file, int32_t start,
                                              bool forward) {
  const int32_t count = RecordCount(file);
  if (count == 0) return std::nullopt;
  if (start < 0 || start >= count) start = 0;

  std::vector<uint8_t> block;
  int32_t block_first = 0;
  int32_t block_count = 0;
  int32_t index = start;
  for (int32_t visited = 0; visited < count; ++visited) {
    if (index < block_first || index >= block_first + block_count) {
      if (forward) {
        block_first = index;
        block_count = std::min(kBlockRecords, count - index);
      } else {
        // Going backward, the block ends at index: from 300 it starts at 300 - 256 + 1 = 45, so
        // the next 255 steps need no read.
        block_first = std::max(0, index - kBlockRecords + 1);
        block_count = index - block_first + 1;
      }
      block.resize(static_cast<size_t>(block_count) * kRecordSize);
      int32_t now = 0;
      // The count becomes what was really read, so the check below sees a shortened file.
      block_count = ReadRecords(file, block_first, block_count, block.data(), now);
      // The file got shorter meanwhile: what is gone is not visited.
      if (index >= block_first + block_count) break;
    }
    const size_t offset = static_cast<size_t>(index - block_first) * kRecordSize;
    if (GetInt16(std::span<const uint8_t>(block).subspan(offset, kRecordSize), 0) != 0) {
      FoundRecord found;
      found.index = index;
      std::memcpy(found.bytes.data(), block.data() + offset, kRecordSize);
      return found;
    }
    if (forward) {
      index = index + 1 > count - 1 ? 0 : index + 1;
    } else {
      index = index - 1 < 0 ? count - 1 : index - 1;
    }
  }
  return std::nullopt;
}

}  // namespace dwx
