#include "platform/private_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/session.h"

namespace dwx {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// A new file is its owner's alone whatever the umask lets through; no temporary stays.
TEST(PrivateFile, NewFileIsReadableByItsOwnerOnly) {
  TempDir dir;
  const mode_t mask = ::umask(0);
  WritePrivateFile(dir / "DWX.CFG", "secret", 6);
  ::umask(mask);
  EXPECT_EQ(StatOf(dir / "DWX.CFG").st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile(dir / "DWX.CFG"), "secret");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"DWX.CFG"});  // no temporary stays
}

// A file the sysop shared with a group keeps its owner, group and mode; its content is replaced
// whole, also by a shorter one.
TEST(PrivateFile, RewriteKeepsOwnerGroupAndMode) {
  TempDir dir;
  const fs::path path = dir / "DWX.CFG";
  WriteFile(path, "the old and longer content");
  const gid_t group = geteuid() == 0 ? 65534 : getegid();
  ASSERT_EQ(::chown(path.c_str(), geteuid(), group), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  WritePrivateFile(path, "new", 3);
  const struct stat st = StatOf(path);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(st.st_gid, group);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"DWX.CFG"});  // no temporary stays
}

// Another user's file that this user may write, in a directory this user may write: a renamed
// copy would change its owner, so it is written in place.
TEST(PrivateFile, AnotherUsersFileIsWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const fs::path path = dir / "DWX.CFG";
  WriteFile(path, "the old and longer content");
  ASSERT_EQ(::chown(path.c_str(), 0, 65534), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
  const ino_t inode = StatOf(path).st_ino;
  testing::ChildProcess child([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
    try {
      WritePrivateFile(path, "new", 3);
    } catch (...) {
      return 1;
    }
    return 0;
  });
  ASSERT_TRUE(child.started());
  child.Wait();
  const int status = child.status();
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot become the user nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const struct stat st = StatOf(path);
  EXPECT_EQ(st.st_ino, inode);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"DWX.CFG"});  // no temporary stays
}

}  // namespace
}  // namespace dwx
