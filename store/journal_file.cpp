#include "store/journal_file.h"

#include <system_error>

#include "store/record_journal.h"

namespace dwx::journal_file {

File OpenJournalFile(const std::filesystem::path& path, File::Mode mode) {
  return File(path, mode, /*regular_only=*/true, /*no_link=*/true);
}

bool JournalNamed(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

File OpenJournal(const std::filesystem::path& character_file) {
  // (made read-write; the note is read through it too)
  const std::filesystem::path path = JournalPath(character_file);
  if (JournalNamed(path)) return OpenJournalFile(path, File::Mode::ReadWrite);
  File journal = OpenJournalFile(path, File::Mode::OpenOrCreate);
  SyncDirectory(path.parent_path());
  return journal;
}

}  // namespace dwx::journal_file
