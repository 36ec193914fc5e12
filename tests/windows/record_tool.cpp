// Writes and reads character records through the game's own file layer, for the lock and journal
// cases under Wine.
//   record_tool write FILE INDEX NAME TIMES [CRASH_AFTER]  writes NAME (as both names) at INDEX
//                                       TIMES times; with CRASH_AFTER the process ends as if killed
//                                       after that many writes and syncs, the last write torn
//   record_tool read FILE               one line per record: its index, user name, character name
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/character.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/line.h"
#include "store/store.h"

int Run(int argc, char** argv);

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const dwx::IoError& e) {
    const std::string line = dwx::IoErrorReport(e) + "\r\n";
    dwx::FdSink(1).Write(line.data(), line.size());
    return dwx::kExitIoError;
  }
}

int Run(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string_view verb = argv[1];
  const std::filesystem::path file = std::filesystem::absolute(argv[2]);
  dwx::FdSink out(1);
  if (verb == "write" && argc >= 6) {
    dwx::CharacterRecord rec;
    rec.UserNumber = static_cast<int16_t>(std::atoi(argv[3]) + 1);
    rec.UserName = argv[4];
    rec.CharacterName = argv[4];
    if (argc > 6)
      dwx::file_faults::CrashAfter(std::atol(argv[6]), dwx::file_faults::Crash::kTornWrite);
    for (int i = 0, n = std::atoi(argv[5]); i < n; ++i) {
      dwx::WriteRecord(file, static_cast<int32_t>(std::atoi(argv[3])), dwx::EncodeCharacter(rec));
    }
    return 0;
  }
  if (verb == "read") {
    dwx::ScanRecords(file, 0, [&](int32_t index, std::span<const uint8_t, dwx::kRecordSize> b) {
      const dwx::CharacterRecord rec = dwx::DecodeCharacter(b);
      const std::string line =
          std::to_string(index) + " " + rec.UserName + " " + rec.CharacterName + "\r\n";
      out.Write(line.data(), line.size());
      return false;
    });
    return 0;
  }
  return 2;
}
