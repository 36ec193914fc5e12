#include <system_error>

#include "platform/file_kinds.h"
#include "store/record_journal.h"
#include "store/save_queue.h"
#include "store/store.h"

namespace dwx {

std::vector<StoreFileProblem> CharacterFileProblems(const std::filesystem::path& file) {
  std::vector<StoreFileProblem> problems;
  const FileFacts facts = LookAt(file, FileKind::kCharacterFile);
  if (const auto why = KindProblem(facts, FileKind::kCharacterFile, FileUse::kWrite)) {
    problems.push_back({file, *why});
  } else if (facts.form == FileForm::kRegular &&
             facts.size % static_cast<int64_t>(kRecordSize) != 0) {
    if (const auto cut = KindProblem(facts, FileKind::kCharacterFile, FileUse::kCut)) {
      problems.push_back({file, *cut});
    }
  }
  if (const auto why = JournalProblem(file)) problems.push_back({JournalPath(file), *why});
  const std::filesystem::path queue = SaveQueuePath(file);
  std::error_code ec;
  if (const auto why = KindProblem(queue, FileKind::kSaveQueue, FileUse::kWrite)) {
    problems.push_back({queue, *why});
  } else if (std::filesystem::equivalent(queue, file, ec)) {
    problems.push_back({queue, SameFileProblem(FileKind::kSaveQueue, file.filename().string())});
  }
  return problems;
}

}  // namespace dwx
