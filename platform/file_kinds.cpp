#include "platform/file_kinds.h"

#include "platform/file_system.h"

namespace dwx {

namespace {

constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = 1024 * kKiB;

// noun, follow_link, one_name_to_write, one_name_to_read, most_bytes
constexpr FileRule kCharacterFile{"a character file", true, true, false, 0};
constexpr FileRule kJournal{"a journal", false, true, true, 4 * kKiB};
constexpr FileRule kSaveQueue{"a save queue", false, true, true, 16 * kMiB};
constexpr FileRule kSequence{"a sequence file", false, true, true, 4 * kMiB};
constexpr FileRule kLog{"a log", false, true, false, 0};
constexpr FileRule kConfig{"a configuration file", true, true, false, 64 * kKiB};
constexpr FileRule kDropFile{"a drop file", true, true, false, 64 * kKiB};
constexpr FileRule kHelpText{"a help text", true, true, false, 1 * kMiB};
constexpr FileRule kUserList{"a user list", true, true, false, 0};
constexpr FileRule kHandOff{"a hand-off file", false, true, false, 4 * kKiB};
constexpr FileRule kTransfer{"a transfer file", false, true, false, 256 * kMiB};
constexpr FileRule kLockFile{"a lock file", false, false, false, 0};
// A restore takes only what is the set's own: a second name may be any file's.
// Read only: a set kept with hard links between its days (rsnapshot, cp -al) restores.
constexpr FileRule kBackupCopy{"a file of a backup set", false, true, false, 0};
constexpr FileRule kTemporary{"a temporary file", false, true, true, 0};
constexpr FileRule kOutput{"an output", false, true, false, 0};

std::string FormName(FileForm form) {
  switch (form) {
    case FileForm::kMissing:
      return "missing";
    case FileForm::kRegular:
      return "a regular file";
    case FileForm::kSymbolicLink:
      return "a symbolic link";
    case FileForm::kFifo:
      return "a FIFO";
    case FileForm::kCharacterDevice:
      return "a character device";
    case FileForm::kBlockDevice:
      return "a block device";
    case FileForm::kDirectory:
      return "a directory";
    case FileForm::kSocket:
      return "a socket";
    case FileForm::kOther:
      break;
  }
  return "not a file";
}

}  // namespace

const FileRule& RuleOf(FileKind kind) {
  switch (kind) {
    case FileKind::kCharacterFile:
      return kCharacterFile;
    case FileKind::kJournal:
      return kJournal;
    case FileKind::kSaveQueue:
      return kSaveQueue;
    case FileKind::kSequence:
      return kSequence;
    case FileKind::kLog:
      return kLog;
    case FileKind::kConfig:
      return kConfig;
    case FileKind::kDropFile:
      return kDropFile;
    case FileKind::kHelpText:
      return kHelpText;
    case FileKind::kUserList:
      return kUserList;
    case FileKind::kHandOff:
      return kHandOff;
    case FileKind::kTransfer:
      return kTransfer;
    case FileKind::kLockFile:
      return kLockFile;
    case FileKind::kBackupCopy:
      return kBackupCopy;
    case FileKind::kTemporary:
      return kTemporary;
    case FileKind::kOutput:
      break;
  }
  return kOutput;
}

std::string FormText(const FileFacts& facts) {
  if (facts.form == FileForm::kRegular && facts.links > 1) {
    return "a hard link (" + std::to_string(facts.links) + " names)";
  }
  return FormName(facts.form);
}

FileFacts LookAt(const std::filesystem::path& path, FileKind kind) {
  file_system::PathFacts seen{};
  FileFacts facts;
  if (file_system::LookAt(path, false, seen) != 0) return facts;  // missing, or unreadable
  const bool link = seen.form == FileForm::kSymbolicLink;
  if (link && RuleOf(kind).follow_link) {
    facts.through_link = true;
    if (file_system::LookAt(path, true, seen) != 0) {
      facts.form = FileForm::kSymbolicLink;  // to nothing
      return facts;
    }
  }
  facts.form = seen.form;
  facts.links = seen.links;
  facts.size = seen.size;
  return facts;
}

std::optional<std::string> KindProblem(const FileFacts& facts, FileKind kind, FileUse use) {
  const FileRule& rule = RuleOf(kind);
  const std::string must_not = ", which " + std::string(rule.noun) + " must not be";
  if (facts.form == FileForm::kMissing) return std::nullopt;
  if (facts.form == FileForm::kSymbolicLink && facts.through_link) {
    return "it is a symbolic link to nothing";
  }
  if (facts.form != FileForm::kRegular) return "it is " + FormText(facts) + must_not;
  const bool one_name = rule.one_name_to_read || (use != FileUse::kRead && rule.one_name_to_write);
  if (one_name && facts.links > 1) return "it is " + FormText(facts) + must_not;
  if (use == FileUse::kCut && facts.through_link) {
    return "it is reached through a symbolic link, through which " + std::string(rule.noun) +
           " is never cut";
  }
  if (rule.most_bytes > 0 && facts.size > rule.most_bytes) {
    return "it is " + std::to_string(facts.size) + " bytes, more than " + std::string(rule.noun) +
           " may hold (" + std::to_string(rule.most_bytes) + ")";
  }
  return std::nullopt;
}

std::string SameFileProblem(FileKind kind, const std::string& other_name) {
  return "it is " + other_name + " itself, which " + std::string(RuleOf(kind).noun) +
         " must not be";
}

std::optional<std::string> KindProblem(const std::filesystem::path& path, FileKind kind,
                                       FileUse use) {
  return KindProblem(LookAt(path, kind), kind, use);
}

}  // namespace dwx
