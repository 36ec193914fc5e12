#include "store/repairs.h"

#include <string>

#include "platform/event_log.h"

namespace dwx {

std::string_view RepairText(Repair repair) {
  switch (repair) {
    case Repair::kWriteRolledBack:
      return "a record write that did not finish was rolled back";
    case Repair::kJournalDiscarded:
      return "an incomplete journal was discarded";
    case Repair::kJournalMisfit:
      return "a journal entry that does not fit the file was discarded";
    case Repair::kPartialRecordDropped:
      return "a partial record at the end was dropped";
  }
  return "";
}

void ReportRepair(const std::filesystem::path& file, Repair repair) {
  if (EventLog* log = RunLog()) {
    log->Write("repair: " + file.filename().string() + ": " + std::string(RepairText(repair)));
  }
}

}  // namespace dwx
