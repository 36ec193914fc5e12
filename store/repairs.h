#pragma once
// The one place where a program says it repaired a character file: a record write that did not
// finish rolled back, an incomplete journal or one that does not fit the file discarded, a
// partial record at the end dropped.

#include <filesystem>
#include <string_view>

namespace dwx {

enum class Repair {
  kWriteRolledBack,       // a complete journal was left behind: the record's old bytes put back
  kJournalDiscarded,      // an incomplete journal (the write had not begun), or one of another file
  kJournalMisfit,         // a journal entry that no write leaves (a record the file does not hold)
  kPartialRecordDropped,  // the file ended in a partial record, now cut off
};

// Called right after the repair, with the character file it was made to.
void ReportRepair(const std::filesystem::path& file, Repair repair);

// The text that names a repair.
std::string_view RepairText(Repair repair);

}  // namespace dwx
