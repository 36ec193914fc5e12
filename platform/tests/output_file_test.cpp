#include "platform/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/exit.h"
#include "testing/session.h"

namespace dwx {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The output's refusal, or nothing when it was written.
std::optional<std::string> Refusal(const fs::path& path, std::string_view bytes) {
  try {
    WriteOutputFile(path, bytes);
    return std::nullopt;
  } catch (const IoError& e) {
    EXPECT_EQ(e.op, "open");
    EXPECT_EQ(IoErrorReport(e), "I/O error: cannot open " + path.string() + ": " + e.reason);
    return e.reason;
  }
}

struct Case {
  const char* form;
  bool needs_root;
  // Puts the form at dir/out; may keep a descriptor open in fd (a FIFO's reader).
  std::function<void(const fs::path& dir, int& fd)> plant;
  std::optional<std::string> refusal;
  // After the write: what must hold (dir, fd).
  std::function<void(const fs::path& dir, int fd)> after;
};

const std::string kBytes = "the roster\r\n";

// A regular file is replaced, a device or a FIFO with a reader written into in place, anything
// else refused with nothing written: the link's target, the FIFO, the device keep what they are.
TEST(OutputFile, EachFormIsReplacedWrittenInPlaceOrRefused) {
  const auto must_not = [](const std::string& what) {
    return "it is " + what + ", which an output must not be";
  };
  const Case cases[] = {
      {"nothing", false, [](const fs::path&, int&) {}, std::nullopt,
       [](const fs::path& dir, int) { EXPECT_EQ(ReadFile(dir / "out"), kBytes); }},
      {"a hard link", false,
       [](const fs::path& dir, int&) {
         WriteFile(dir / "other", "old");
         fs::create_hard_link(dir / "other", dir / "out");
       },
       std::nullopt,
       [](const fs::path& dir, int) {
         EXPECT_EQ(ReadFile(dir / "out"), kBytes);
         EXPECT_EQ(ReadFile(dir / "other"), "old");
         EXPECT_EQ(fs::hard_link_count(dir / "out"), 1u);
       }},
      {"a symbolic link", false,
       [](const fs::path& dir, int&) {
         WriteFile(dir / "other", "old");
         fs::create_symlink(dir / "other", dir / "out");
       },
       must_not("a symbolic link"),
       [](const fs::path& dir, int) {
         EXPECT_EQ(ReadFile(dir / "other"), "old");
         EXPECT_TRUE(fs::is_symlink(dir / "out"));
       }},
      {"a link to nothing", false,
       [](const fs::path& dir, int&) { fs::create_symlink(dir / "made", dir / "out"); },
       must_not("a symbolic link"),
       [](const fs::path& dir, int) { EXPECT_FALSE(fs::exists(dir / "made")); }},
      {"a directory", false, [](const fs::path& dir, int&) { fs::create_directory(dir / "out"); },
       must_not("a directory"),
       [](const fs::path& dir, int) { EXPECT_TRUE(fs::is_empty(dir / "out")); }},
      {"a FIFO nobody reads", false,
       [](const fs::path& dir, int&) { ASSERT_EQ(mkfifo((dir / "out").c_str(), 0600), 0); },
       must_not("a FIFO with no reader"),
       [](const fs::path& dir, int) { EXPECT_TRUE(fs::is_fifo(dir / "out")); }},
      {"a FIFO with a reader", false,
       [](const fs::path& dir, int& fd) {
         ASSERT_EQ(mkfifo((dir / "out").c_str(), 0600), 0);
         fd = open((dir / "out").c_str(), O_RDONLY | O_NONBLOCK);
       },
       std::nullopt,
       [](const fs::path& dir, int fd) {
         EXPECT_TRUE(fs::is_fifo(dir / "out"));
         char got[64] = {};
         EXPECT_EQ(read(fd, got, sizeof got), static_cast<ssize_t>(kBytes.size()));
         EXPECT_EQ(std::string(got), kBytes);
       }},
      {"a socket", false,
       [](const fs::path& dir, int& fd) {
         fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un at{};
         at.sun_family = AF_UNIX;
         const std::string name = (dir / "out").string();
         ASSERT_LT(name.size(), sizeof at.sun_path);
         name.copy(at.sun_path, name.size());
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
       },
       must_not("a socket"),
       [](const fs::path& dir, int) { EXPECT_TRUE(fs::is_socket(dir / "out")); }},
      {"a character device", true,
       [](const fs::path& dir, int&) {
         ASSERT_EQ(mknod((dir / "out").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);  // null
       },
       std::nullopt,
       [](const fs::path& dir, int) { EXPECT_TRUE(fs::is_character_file(dir / "out")); }},
      {"a block device", true,
       [](const fs::path& dir, int&) {
         ASSERT_EQ(mknod((dir / "out").c_str(), S_IFBLK | 0600, makedev(7, 0)), 0);  // loop0
       },
       must_not("a block device"),
       [](const fs::path& dir, int) { EXPECT_TRUE(fs::is_block_file(dir / "out")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    if (c.needs_root && geteuid() != 0) continue;
    TempDir dir;
    int fd = -1;
    c.plant(dir.path(), fd);
    const std::set<std::string> before = Names(dir.path());
    EXPECT_EQ(Refusal(dir / "out", kBytes), c.refusal);
    c.after(dir.path(), fd);
    std::set<std::string> after = Names(dir.path());
    after.insert("out");  // made when there was nothing
    std::set<std::string> want = before;
    want.insert("out");
    EXPECT_EQ(after, want) << "no temporary left";
    if (fd >= 0) close(fd);
  }
}

}  // namespace
}  // namespace dwx
