#include "store/journal_file.h"

#include <system_error>

#include "store/record_journal.h"

namespace dwx::journal_file {

File OpenJournalFile(File& character, File::Mode mode) {
  const std::filesystem::path path = JournalPath(character.path());
  File journal(path, FileKind::kJournal, mode);
  const File::Status own = journal.Stat(), of = character.Stat();
  if (own.device == of.device && own.inode == of.inode) {
    RefuseFile(path, SameFileProblem(FileKind::kJournal, character.path().filename().string()));
  }
  return journal;
}

bool JournalNamed(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

File OpenJournal(File& character) {
  // (made read-write; the note is read through it too)
  const std::filesystem::path path = JournalPath(character.path());
  if (JournalNamed(path)) return OpenJournalFile(character, File::Mode::ReadWrite);
  File journal = OpenJournalFile(character, File::Mode::OpenOrCreate);
  SyncDirectory(path.parent_path());
  return journal;
}

}  // namespace dwx::journal_file
