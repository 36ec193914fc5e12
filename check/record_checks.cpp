#include "check/record_checks.h"

#include <algorithm>
#include <unordered_map>

#include "common/character.h"
#include "common/pstring.h"
#include "common/tables.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_kinds.h"
#include "store/store.h"

namespace dwx {

namespace {

constexpr int kLockTimeoutMs = 5000;
// Records per read, so memory stays bounded however long the file is.
constexpr int32_t kBlock = 256;

// Both bounds are themselves allowed. Element i lies at offset + 2 * i, so SkillStatus[3], with i
// = 2, is at 858.
struct Limit {
  const char* name;
  size_t offset;
  int count;  // elements of 2 bytes each
  int low, high;
};

// The fields with fixed limits, at their offsets.
constexpr Limit kLimits[] = {
    {"Wounds", 66, 1, 0, 32767},
    {"Strength", 68, 1, 1, 15},
    {"Agility", 70, 1, 1, 15},
    {"Intelligence", 72, 1, 1, 15},
    {"Concentration", 74, 1, 1, 15},
    {"Charisma", 76, 1, 1, 15},
    {"Age", 78, 1, 0, 32767},
    {"SkillStatus", 854, kSkillCount, 0, 2},
    {"SkillBonus", 910, kSkillCount, 0, 32767},
    {"PenaltyBonus", 1478, kSkillCount, -1, 2},
    {"Inventory", 1534, kInventorySlots, 0, kItemCount},
};

// The length byte comes first, at offset, with the characters after it: a stride of 31 is one
// length byte and 30 characters. SpecialItems[2] therefore starts at 1614 + 31 = 1645.
struct StringField {
  const char* name;
  size_t offset;
  int count;
  size_t stride;
  uint8_t capacity;
};

// The strings whose length byte can exceed their capacity (the others have 255).
constexpr StringField kStrings[] = {
    {"UserName", 2, 1, 31, 30},
    {"CharacterName", 33, 1, 31, 30},
    {"SpecialItems", 1614, kSpecialItemCount, 31, 30},
};

// Elements are numbered from 1 in the findings, while i counts from 0; a single field gets no
// number.
std::string FieldName(const char* name, int count, int i) {
  return count == 1 ? name : std::string(name) + "[" + std::to_string(i + 1) + "]";
}

void CheckRecord(std::span<const uint8_t> bytes, int32_t index,
                 std::unordered_map<int16_t, int32_t>& first_slot, std::vector<Finding>& out) {
  const int16_t user = GetInt16(bytes, 0);
  const std::string where = RecordNumber(index) + " (user " + std::to_string(user) + ")";
  if (user == 0) return;  // a free slot
  if (user < 0) {
    out.push_back({Finding::Kind::kRecord, where + ": user number out of range (1 to 32767)."});
  } else if (const auto [it, fresh] = first_slot.try_emplace(user, index); !fresh) {
    out.push_back({Finding::Kind::kRecord,
                   where + ": the user has a slot already, " + RecordNumber(it->second) + "."});
  }
  for (const Limit& limit : kLimits) {
    for (int i = 0; i < limit.count; ++i) {
      const int16_t value = GetInt16(bytes, limit.offset + 2 * static_cast<size_t>(i));
      if (value >= limit.low && value <= limit.high) continue;
      out.push_back({Finding::Kind::kRecord, where + ": " + FieldName(limit.name, limit.count, i) +
                                                 " " + std::to_string(value) + " is outside " +
                                                 std::to_string(limit.low) + " to " +
                                                 std::to_string(limit.high) + "."});
    }
  }
  for (const StringField& field : kStrings) {
    for (int i = 0; i < field.count; ++i) {
      const uint8_t length = bytes[field.offset + field.stride * static_cast<size_t>(i)];
      if (length <= field.capacity) continue;
      out.push_back({Finding::Kind::kRecord, where + ": " + FieldName(field.name, field.count, i) +
                                                 " has length " + std::to_string(length) +
                                                 " in a string of " +
                                                 std::to_string(field.capacity) + "."});
    }
  }
}

}  // namespace

std::vector<Finding> CheckCharacterFile(const std::filesystem::path& path, int32_t& records) {
  std::vector<Finding> out;
  records = 0;
  for (const StoreFileProblem& p : CharacterFileProblems(path)) {
    out.push_back(
        {Finding::Kind::kFile, p.why + ".", p.file == path ? "" : p.file.filename().string()});
  }
  // Only a file that is a character file is read; the others' findings say what they are.
  if (KindProblem(path, FileKind::kCharacterFile, FileUse::kRead)) return out;
  try {
    File file(path, FileKind::kCharacterFile, File::Mode::Read);
    file.Lock(kLockTimeoutMs);
    try {
      if (JournalPending(path)) {
        out.push_back({Finding::Kind::kJournalPending, "a save was left unfinished: its journal " +
                                                           JournalPath(path).filename().string() +
                                                           " is pending."});
      }
      const int64_t size = file.Size();
      if (const int64_t partial = size % static_cast<int64_t>(kRecordSize); partial != 0) {
        out.push_back({Finding::Kind::kPartialRecord, "ends in a partial record of " +
                                                          std::to_string(partial) +
                                                          (partial == 1 ? " byte." : " bytes.")});
      }
      const int64_t whole = size / static_cast<int64_t>(kRecordSize);
      if (whole > kMaxRecords) {
        const int64_t past = whole - kMaxRecords;
        out.push_back({Finding::Kind::kRecord, std::to_string(past) +
                                                   (past == 1 ? " record lies" : " records lie") +
                                                   " past the 32767th, where no program reads."});
      }
      records = WholeRecords(size);
      std::unordered_map<int16_t, int32_t> first_slot;
      std::vector<uint8_t> block(static_cast<size_t>(std::min(records, kBlock)) * kRecordSize);
      file.Seek(0);
      for (int32_t at = 0; at < records; at += kBlock) {
        const int32_t n = std::min(kBlock, records - at);
        file.ReadExact(block.data(), static_cast<size_t>(n) * kRecordSize);
        for (int32_t i = 0; i < n; ++i) {
          CheckRecord(std::span<const uint8_t>(block).subspan(static_cast<size_t>(i) * kRecordSize,
                                                              kRecordSize),
                      at + i, first_slot, out);
        }
      }
    } catch (...) {
      file.Unlock();
      throw;
    }
    file.Unlock();
    file.Close();
  } catch (const IoError& e) {
    out.push_back({Finding::Kind::kUnreadable, "cannot be checked: " + IoErrorReport(e)});
  }
  return out;
}

}  // namespace dwx
