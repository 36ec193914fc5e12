#include "common/repairs.h"

namespace dwx {

std::string_view RepairText(Repair repair) {
  switch (repair) {
    case Repair::kWriteRolledBack: return "a record write that did not finish was rolled back";
    case Repair::kJournalDiscarded: return "an incomplete journal was discarded";
    case Repair::kPartialRecordDropped: return "a partial record at the end was dropped";
  }
  return "";
}

// No sysop log exists yet: when one does, each repair is written to it from here.
void ReportRepair(const std::filesystem::path&, Repair) {}

}  // namespace dwx
