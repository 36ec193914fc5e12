// The check that this user may write a program's files: each file another user left, or a
// directory where a file would be made, told with its owner and what to do.

#include "platform/write_access.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/child_process.h"
#include "testing/session.h"

namespace dwx {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string Problem(const fs::path& path, FileKind kind = FileKind::kCharacterFile) {
  const WriteTarget targets[] = {{path, kind}};
  return FirstUnwritable(targets).value_or("");
}

// Runs the checks as the user nobody in a child: root may write every file. Returns what the
// child found wrong, or the reason it could not run.
std::string AsNobody(const std::function<std::string()>& checks) {
  int report[2];
  if (pipe(report) != 0) return "no pipe";
  testing::ChildProcess child([&] {
    close(report[0]);
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) return 3;
    const std::string found = checks();
    (void)!write(report[1], found.data(), found.size());
    return 0;
  });
  close(report[1]);
  std::string found;
  char buf[512];
  for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;)
    found.append(buf, static_cast<size_t>(n));
  close(report[0]);
  if (child.Wait() == 3) return "skip";
  return found;
}

TEST(WriteAccess, AnotherUsersFileOrDirectoryIsToldWithItsOwnerAndTheMend) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to leave files of another user";
  const passwd* pw = getpwuid(kNobody);
  if (!pw) GTEST_SKIP() << "no user " << kNobody;
  const std::string nobody = pw->pw_name;
  testing::TempDir dir;
  fs::permissions(dir.path(), fs::perms(0755));
  const fs::path roots = dir / "G1.DAT", missing = dir / "G2.DAT", own = dir / "own";
  testing::WriteFile(roots, "");
  fs::permissions(roots, fs::perms(0644));
  fs::create_directory(own);
  ASSERT_EQ(chown(own.c_str(), kNobody, kNobody), 0);
  testing::WriteFile(own / "G1.DAT", "");
  testing::WriteFile(own / "G1.JNL", "");
  fs::permissions(own / "G1.JNL", fs::perms(0444));
  ASSERT_EQ(chown((own / "G1.DAT").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chown((own / "G1.JNL").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(mkfifo((own / "G2.DAT").c_str(), 0644), 0);
  // Root may write them all.
  for (const fs::path& p : {roots, missing, own / "G1.JNL"}) EXPECT_EQ(Problem(p), "") << p;

  const std::string found = AsNobody([&] {
    const struct {
      fs::path path;
      std::string told;
    } cases[] = {
        {roots, "cannot write " + roots.string() + ": it belongs to root (mode 644) and this " +
                    "program runs as " + nobody + ": as root, give it to " + nobody + " (chown " +
                    nobody + " " + roots.string() + ")."},
        {missing, "cannot make G2.DAT in " + dir.path().string() +
                      ": the directory belongs to root (mode 755) and this program runs as " +
                      nobody + ": as root, give it to " + nobody + " (chown " + nobody + " " +
                      dir.path().string() + ")."},
        {own / "G1.JNL", "cannot write " + (own / "G1.JNL").string() + ": it belongs to " + nobody +
                             " but its mode 444 does not let its owner write it: " + "chmod u+w " +
                             (own / "G1.JNL").string() + "."},
        {own / "G1.DAT", ""},
        {own / "G3.DAT", ""},  // made in a directory of its own
        {own / "G2.DAT", ""},  // not a file: the open refuses it
    };
    std::string wrong;
    for (const auto& c : cases) {
      const std::string got = Problem(c.path);
      if (got != c.told) wrong += c.path.string() + ": \"" + got + "\"\n";
    }
    // The first of several is told.
    const WriteTarget both[] = {{own / "G1.DAT", FileKind::kCharacterFile},
                                {own / "G1.JNL", FileKind::kJournal},
                                {roots, FileKind::kCharacterFile}};
    if (FirstUnwritable(both).value_or("").find("G1.JNL") == std::string::npos)
      wrong += "not the first\n";
    return wrong;
  });
  if (found == "skip") GTEST_SKIP() << "cannot become " << nobody;
  EXPECT_EQ(found, "");
}

}  // namespace
}  // namespace dwx
