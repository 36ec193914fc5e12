#pragma once
// Every kind of file the programs open in the game directory and beside it, and what a file of
// each kind must be. Every open of such a file names its kind (File's kind constructor,
// platform/file.h), and dwxcheck asks the same of every file it looks at (KindProblem), so that
// a program's refusal and the check's finding say the same words.
//
// The rules, for every kind:
// - it is a regular file: a FIFO, a device, a directory or a socket in its place is refused at
//   the open itself, which never waits on it;
// - it is reached without a symbolic link, but for the kinds a sysop may keep elsewhere through
//   one (the character file, DWX.CFG, the drop files, the help texts, the BBS's user list):
//   those are read and written where the link points, but never cut through it;
// - it has one name (a link count of 1) when it is written in place or cut, and the journal,
//   the save queue and the sequence files also to be read, since what they hold decides a
//   write: a hard link to another file is never the game's own;
// - it is never the same file as another file of the game (SameFileProblem): a journal or a
//   save queue that is its character file, reached through that file's link, is refused;
// - a reader takes at most the kind's bound: a larger file is refused, whole;
// - a temporary is made new, exclusively, under a name nobody can guess
//   (platform/temporaries.h); an output replaces only a regular file, and is written into a
//   character device or a FIFO with a reader in place (platform/output_file.h).
// A refusal is IoError{"open", path, EINVAL, reason}: one line that names the file and says what
// it is, and nothing is written.
//
// The locks on these files are in platform/lock_map.h.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dwx {

enum class FileKind {
  kCharacterFile,  // G<node>.DAT: records read and written in place
  kJournal,        // G<node>.JNL: the rollback journal and the free-slot note
  kSaveQueue,      // G<node>.SVQ: new records waiting to be placed
  kSequence,       // SENT.SEQ, APPLIED.SEQ: the league's packet sequences
  kLog,            // DWX.LOG: appended by every program
  kConfig,         // DWX.CFG
  kDropFile,       // CHAIN.TXT, DOOR32.SYS, DOOR.SYS: written by the BBS
  kHelpText,       // dwx1.txt to dwx11.txt, appendix.txt
  kUserList,       // the BBS's user list: a record changed in place by the access programs
  kHandOff,        // NUMBER.DAT
  kTransfer,       // a transfer file G<n>.UUE, sent or received
  kLockFile,       // DWXUNPK.LCK, SENT.LCK: only locked
  kBackupCopy,     // a file of a backup set, read back by a restore
  kTemporary,      // ".<name>.<pid>.<random>.tmp" beside the file it becomes
  kOutput,         // a file a sysop names for a tool's output
};

// What is found in a kind's place.
enum class FileForm {
  kMissing,
  kRegular,
  kSymbolicLink,
  kFifo,
  kCharacterDevice,
  kBlockDevice,
  kDirectory,
  kSocket,
  kOther,
};

struct FileRule {
  std::string_view noun;   // how a refusal names the kind: "a journal must not be ..."
  bool follow_link;        // a symbolic link is followed (read and written, never cut)
  bool one_name_to_write;  // a link count of 1 to be written in place or cut
  bool one_name_to_read;   // a link count of 1 to be read at all
  int64_t most_bytes;      // the most a reader takes (0: no bound of its own)
};

const FileRule& RuleOf(FileKind kind);

// What a file is for the open that asks.
enum class FileUse {
  kRead,
  kWrite,  // read and written in place
  kCut,    // made shorter: never through a link
};

// What the opener or the check saw of a file.
struct FileFacts {
  FileForm form = FileForm::kMissing;
  uint64_t links = 1;
  int64_t size = 0;
  bool through_link = false;  // the name is a symbolic link, followed to the file
};

// The facts of path as it stands now: the link itself when it is one and the kind does not
// follow links, else what it points to (through_link set). kMissing when nothing is there (a
// link to nothing is a link).
FileFacts LookAt(const std::filesystem::path& path, FileKind kind);

// Why a file with these facts is not what its kind must be for the use: "it is a FIFO, which a
// sequence file must not be". Nothing when it is fine (also when it is missing).
std::optional<std::string> KindProblem(const FileFacts& facts, FileKind kind, FileUse use);

// The same for path as it stands: what dwxcheck reports.
std::optional<std::string> KindProblem(const std::filesystem::path& path, FileKind kind,
                                       FileUse use);

// "a FIFO", "a hard link (2 names)", ...: how a refusal names what it found.
std::string FormText(const FileFacts& facts);

// Why a file of kind is refused when it is the very file that another of the game's names (a
// journal reached as its character file, say): "it is G1.DAT itself, which a journal must not
// be".
std::string SameFileProblem(FileKind kind, const std::string& other_name);

}  // namespace dwx
