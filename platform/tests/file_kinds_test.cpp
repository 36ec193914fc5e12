#include "platform/file_kinds.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/exit.h"
#include "platform/file.h"
#include "platform/temporaries.h"
#include "testing/session.h"

namespace dwx {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The hostile forms a file of the game may be found in.
enum class Form { kSymbolicLink, kHardLink, kFifo, kDevice, kDirectory, kHuge, kLinkToZero };

const char* FormName(Form form) {
  switch (form) {
    case Form::kSymbolicLink:
      return "symbolic link";
    case Form::kHardLink:
      return "hard link";
    case Form::kFifo:
      return "FIFO";
    case Form::kDevice:
      return "device";
    case Form::kDirectory:
      return "directory";
    case Form::kHuge:
      return "huge file";
    case Form::kLinkToZero:
      break;
  }
  return "link to /dev/zero";
}

constexpr std::string_view kContent = "what the file held\r\n";

// Puts the form at path; false when this user cannot (a device needs root).
bool Plant(Form form, const fs::path& path, const fs::path& other) {
  switch (form) {
    case Form::kSymbolicLink:
      WriteFile(other, std::string(kContent));
      fs::create_symlink(other, path);
      return true;
    case Form::kHardLink:
      WriteFile(other, std::string(kContent));
      fs::create_hard_link(other, path);
      return true;
    case Form::kFifo:
      return ::mkfifo(path.c_str(), 0600) == 0;
    case Form::kDevice:  // what /dev/null is
      return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    case Form::kDirectory:
      fs::create_directory(path);
      return true;
    case Form::kHuge: {
      WriteFile(path, std::string(kContent));
      fs::resize_file(path, int64_t{1} << 30);  // sparse
      return true;
    }
    case Form::kLinkToZero:
      fs::create_symlink("/dev/zero", path);
      return true;
  }
  return false;
}

struct Expect {
  std::optional<std::string> read;   // the refusal to read, or nothing: taken
  std::optional<std::string> write;  // the same to write in place
};

// What each kind must say of each form: the rule written out once more, by hand.
Expect Expected(FileKind kind, Form form) {
  const FileRule& rule = RuleOf(kind);
  const std::string noun(rule.noun);
  const auto must_not = [&](const std::string& what) {
    return "it is " + what + ", which " + noun + " must not be";
  };
  switch (form) {
    case Form::kSymbolicLink:
      if (rule.follow_link) return {};
      return {must_not("a symbolic link"), must_not("a symbolic link")};
    case Form::kHardLink: {
      const std::string refusal = must_not("a hard link (2 names)");
      return {rule.one_name_to_read ? std::optional(refusal) : std::nullopt,
              rule.one_name_to_write ? std::optional(refusal) : std::nullopt};
    }
    case Form::kFifo:
      return {must_not("a FIFO"), must_not("a FIFO")};
    case Form::kDevice:
      return {must_not("a character device"), must_not("a character device")};
    case Form::kDirectory:
      return {must_not("a directory"), must_not("a directory")};
    case Form::kHuge: {
      if (rule.most_bytes == 0) return {};
      const std::string refusal = "it is 1073741824 bytes, more than " + noun + " may hold (" +
                                  std::to_string(rule.most_bytes) + ")";
      return {refusal, refusal};
    }
    case Form::kLinkToZero: {
      const std::string refusal =
          must_not(rule.follow_link ? "a character device" : "a symbolic link");
      return {refusal, refusal};
    }
  }
  return {};
}

const std::vector<FileKind> kKinds = {
    FileKind::kCharacterFile, FileKind::kJournal,   FileKind::kSaveQueue, FileKind::kSequence,
    FileKind::kLog,           FileKind::kConfig,    FileKind::kDropFile,  FileKind::kHelpText,
    FileKind::kUserList,      FileKind::kHandOff,   FileKind::kTransfer,  FileKind::kLockFile,
    FileKind::kBackupCopy,    FileKind::kTemporary, FileKind::kOutput,
};
const std::vector<Form> kForms = {Form::kSymbolicLink, Form::kHardLink,  Form::kFifo,
                                  Form::kDevice,       Form::kDirectory, Form::kHuge,
                                  Form::kLinkToZero};

// The open's refusal, or nothing when it opened.
std::optional<std::string> Refusal(const fs::path& path, FileKind kind, File::Mode mode) {
  try {
    File file(path, kind, mode);
    return std::nullopt;
  } catch (const IoError& e) {
    EXPECT_EQ(e.op, "open");
    EXPECT_EQ(IoErrorReport(e), "I/O error: cannot open " + path.string() + ": " + e.reason);
    return e.reason;
  }
}

// Every kind against every hostile form, to read and to write: refused with the line its rule
// gives, or taken, and never waiting; the check says the same words; a refused write changes
// nothing, even with a mode that would cut the file.
TEST(FileKinds, EachKindAgainstEachHostileForm) {
  for (const Form form : kForms) {
    for (const FileKind kind : kKinds) {
      TempDir dir;
      const fs::path path = dir / "FILE";
      const fs::path other = dir / "OTHER";
      if (!Plant(form, path, other)) {
        ASSERT_EQ(form, Form::kDevice);  // not root
        continue;
      }
      const std::string where = std::string(RuleOf(kind).noun) + " as " + FormName(form);
      const Expect expect = Expected(kind, form);
      EXPECT_EQ(Refusal(path, kind, File::Mode::Read), expect.read) << where;
      EXPECT_EQ(KindProblem(path, kind, FileUse::kRead), expect.read) << where;
      EXPECT_EQ(Refusal(path, kind, File::Mode::Create), expect.write) << where;
      EXPECT_EQ(KindProblem(path, kind, FileUse::kWrite), expect.write) << where;
      if (expect.write && (form == Form::kSymbolicLink || form == Form::kHardLink)) {
        EXPECT_EQ(ReadFile(other), kContent) << where;
      }
    }
  }
}

// A kind that follows a link reads and writes where it points, but is never cut through it.
TEST(FileKinds, AFollowedLinkIsNeverCut) {
  TempDir dir;
  WriteFile(dir / "elsewhere", std::string(kContent));
  fs::create_symlink(dir / "elsewhere", dir / "G1.DAT");
  {
    File file(dir / "G1.DAT", FileKind::kCharacterFile, File::Mode::ReadWrite);
    EXPECT_TRUE(file.through_link());
    file.Write("W", 1);
  }
  EXPECT_EQ(ReadFile(dir / "elsewhere"), "W" + std::string(kContent.substr(1)));
  EXPECT_EQ(KindProblem(dir / "G1.DAT", FileKind::kCharacterFile, FileUse::kCut),
            "it is reached through a symbolic link, through which a character file is never cut");
  EXPECT_EQ(KindProblem(dir / "elsewhere", FileKind::kCharacterFile, FileUse::kCut), std::nullopt);
  fs::remove(dir / "elsewhere");
  EXPECT_EQ(Refusal(dir / "G1.DAT", FileKind::kCharacterFile, File::Mode::Read),
            "it is a symbolic link to nothing");
}

// A temporary is never a name another could have put there: planted links and files of the old
// predictable names are left alone, and what is swept of them is the name, never its target.
TEST(FileKinds, TemporariesAreNewUnguessableAndSweptWithoutFollowing) {
  TempDir dir;
  WriteFile(dir / "secret", "secret");
  const fs::path target = dir / "riders.html";
  const std::string old_name =
      "." + target.filename().string() + "." + std::to_string(::getpid()) + ".0.tmp";
  fs::create_symlink(dir / "secret", dir / old_name);
  fs::path a, b;
  {
    File first = CreateTemporaryBeside(target, a);
    File second = CreateTemporaryBeside(target, b, /*owner_only=*/true);
    first.Write("x", 1);
  }
  EXPECT_NE(a, b);
  EXPECT_NE(a.filename(), old_name);
  EXPECT_EQ(fs::status(b).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  WriteFileAtomically(target, "roster");
  EXPECT_EQ(ReadFile(target), "roster");
  EXPECT_EQ(ReadFile(dir / "secret"), "secret");

  // Left by a process that has ended (pid 1 never ends, so another number is taken as gone).
  const std::string stale = ".G1.DAT.999999999.0.tmp";
  fs::create_symlink(dir / "secret", dir / stale);
  EXPECT_EQ(RemoveStaleTemporaries(dir.path(), "G*.DAT"), stale);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / stale)));
  EXPECT_EQ(ReadFile(dir / "secret"), "secret");
}

}  // namespace
}  // namespace dwx
