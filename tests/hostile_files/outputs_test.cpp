// dwxroster --output on what a sysop may name: a device is written into and stays a device, a
// FIFO is written into while something reads it, and anything else that is no regular file is
// refused with one line, on standard error and in DWX.LOG, and left as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/exit.h"
#include "tests/hostile_files/sysop_run.h"

namespace dwx::hostile_test {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

struct Case {
  const char* form;
  std::function<fs::path(const fs::path& dir, int& reader)> plant;  // the output's name
  const char* refusal;  // the reason the one line gives, or nullptr: written
  std::function<bool(const fs::path& output)> still;
};

TEST(RosterOutput, SpecialFilesAreWrittenInPlaceOrRefusedNeverReplaced) {
  const Case cases[] = {
      {"a character device",
       [](const fs::path& dir, int&) {
         // As root a node of the test's own, never the machine's /dev/null.
         if (geteuid() != 0) return fs::path("/dev/null");
         EXPECT_EQ(mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         return dir / "null";
       },
       nullptr, [](const fs::path& out) { return fs::is_character_file(out); }},
      {"a FIFO with a reader",
       [](const fs::path& dir, int& reader) {
         EXPECT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
         reader = open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
         return dir / "pipe";
       },
       nullptr, [](const fs::path& out) { return fs::is_fifo(out); }},
      {"a FIFO nobody reads",
       [](const fs::path& dir, int&) {
         EXPECT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
         return dir / "pipe";
       },
       "it is a FIFO with no reader, which an output must not be",
       [](const fs::path& out) { return fs::is_fifo(out); }},
      {"a directory",
       [](const fs::path& dir, int&) {
         fs::create_directory(dir / "web");
         return dir / "web";
       },
       "it is a directory, which an output must not be",
       [](const fs::path& out) { return fs::is_directory(out) && fs::is_empty(out); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    TempDir dir;
    MakeGame(dir.path());
    int reader = -1;
    const fs::path output = c.plant(dir.path(), reader);
    const testing::ProgramOutcome run = RunIn(dir.path(), {"dwxroster", "--output", output});
    EXPECT_TRUE(c.still(output));
    if (c.refusal) {
      const std::string line = "I/O error: cannot open " + output.string() + ": " + c.refusal;
      EXPECT_EQ(run.code, kExitIoError);
      EXPECT_EQ(run.err, line + "\r\n");
      EXPECT_NE(ReadFile(dir / "DWX.LOG").find(line), std::string::npos)
          << ReadFile(dir / "DWX.LOG");
    } else {
      EXPECT_EQ(run.code, 0) << run.err;
      EXPECT_EQ(run.err, "");
    }
    if (reader >= 0) {
      std::string got(1 << 16, '\0');
      const ssize_t n = read(reader, got.data(), got.size());
      EXPECT_GT(n, 0);
      EXPECT_NE(got.find("Billy"), std::string::npos);
      close(reader);
    }
  }
}

}  // namespace
}  // namespace dwx::hostile_test
