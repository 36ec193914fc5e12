#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/exit.h"
#include "testing/child_process.h"
#include "testing/elsewhere.h"
#include "testing/progress.h"
#include "testing/session.h"

namespace dwx {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Runs f and returns the IoError it threw. When none comes, the test is marked failed and an empty
// error returned, so the caller's comparisons still run; other exceptions pass through.
IoError Caught(const std::function<void()>& f) {
  try {
    f();
  } catch (const IoError& e) {
    return e;
  }
  ADD_FAILURE() << "no IoError";
  return {};
}

TEST(Files, ModesReadWriteSeekSize) {
  TempDir dir;
  fs::path p = dir / "G1.DAT";
  {
    File f(p, File::Mode::Create);
    f.Write("abcdef", 6);
    EXPECT_EQ(f.Size(), 6);
    // Reads and writes share one position. From 2 the read gets only the four bytes left, "cdef",
    // though eight were asked for; the write at 1 then replaces "bc" and gives "aXYdef".
    f.Seek(2);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 8), 4u);
    EXPECT_EQ(std::string(buf, 4), "cdef");
    f.Seek(1);
    f.Write("XY", 2);
  }
  EXPECT_EQ(ReadFile(p), "aXYdef");
  {
    File f(p, File::Mode::ReadWrite);  // keeps the contents
    // Position 6 is the end of the six bytes, so the write extends the file.
    f.Seek(6);
    f.Write("g", 1);
  }
  EXPECT_EQ(ReadFile(p), "aXYdefg");
  {
    File f(p, File::Mode::Read);
    char buf[7];
    f.ReadExact(buf, 7);
    // Opening for reading succeeds; the mode shows only when something is written.
    EXPECT_EQ(Caught([&] { f.Write("z", 1); }).op, "write");
  }
  { File f(p, File::Mode::Create); }  // empties
  EXPECT_EQ(ReadFile(p), "");
  // Mode 0644: the owner may write, everyone may read.
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

TEST(Files, FailuresNameOperationFileAndReason) {
  TempDir dir;
  IoError open = Caught([&] { File f(dir / "NONE.DAT", File::Mode::Read); });
  EXPECT_EQ(open.op, "open");
  EXPECT_EQ(open.file, (dir / "NONE.DAT").string());
  EXPECT_EQ(open.err, ENOENT);

  WriteFile(dir / "SHORT.DAT", "abc");
  File f(dir / "SHORT.DAT", File::Mode::Read);
  char buf[4];
  IoError shortread = Caught([&] { f.ReadExact(buf, 4); });
  EXPECT_EQ(shortread.op, "read");
  // Running out of bytes is no system error, so err is 0, and the report says "unexpected end of
  // file" in place of an errno text.
  EXPECT_EQ(shortread.err, 0);
  EXPECT_EQ(IoErrorReport(shortread),
            "I/O error: cannot read " + (dir / "SHORT.DAT").string() + ": unexpected end of file");
  EXPECT_EQ(IoErrorReport(IoError{"read", "/g/G1.DAT", EIO}),
            "I/O error: cannot read /g/G1.DAT: Input/output error");

  EXPECT_EQ(Caught([&] { RemoveFile(dir / "NONE.DAT"); }).op, "remove");
  EXPECT_EQ(Caught([&] { RenameFile(dir / "NONE.DAT", dir / "X"); }).op, "rename");
}

TEST(Files, RemoveAndRename) {
  TempDir dir;
  WriteFile(dir / "A", "1");
  RenameFile(dir / "A", dir / "B");
  EXPECT_EQ(ReadFile(dir / "B"), "1");
  EXPECT_FALSE(fs::exists(dir / "A"));
  RemoveFile(dir / "B");
  EXPECT_FALSE(fs::exists(dir / "B"));
}

TEST(Files, TextLinesEndWithLfOrCrLf) {
  TempDir dir;
  std::string longline(600, 'w');
  // The sample holds both line ends, an empty line, a line of 600 characters, a CR inside a line,
  // which is kept, and a last line without an end, which still counts as a line.
  WriteFile(dir / "T.TXT", "one\r\ntwo\n\n" + longline + "\r\nlone\rcr\nlast");
  File f(dir / "T.TXT", File::Mode::Read);
  std::vector<std::string> lines;
  std::string line;
  while (f.ReadTextLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", longline, "lone\rcr", "last"}));
  EXPECT_FALSE(f.ReadTextLine(line));

  // Reading a line takes no more than the line: what follows is read as bytes.
  File g(dir / "T.TXT", File::Mode::Read);
  // "one" and its CR LF take five bytes, so the next read must start exactly at "two".
  ASSERT_TRUE(g.ReadTextLine(line));
  char next[3];
  g.ReadExact(next, 3);
  EXPECT_EQ(std::string(next, 3), "two");
}

TEST(Files, KthOperationFails) {
  TempDir dir;
  // A fixed run of operations; with fault k, exactly the k-th fails, with EIO.
  const std::vector<std::string> ops = {"open", "write", "seek",   "seek",
                                        "read", "lock",  "rename", "remove"};
  // A name is added only after its step has succeeded, so when the k-th operation throws, done
  // holds k - 1 names. Size counts as a seek, which is why "seek" stands twice in the list; Unlock
  // and Close are not counted.
  auto run = [&](std::vector<std::string>& done) {
    File f(dir / "F.DAT", File::Mode::Create);
    done.push_back("open");
    f.Write("abc", 3);
    done.push_back("write");
    f.Seek(0);
    done.push_back("seek");
    f.Size();
    done.push_back("seek");
    char b[3];
    f.ReadExact(b, 3);
    done.push_back("read");
    f.Lock();
    f.Unlock();
    done.push_back("lock");
    f.Close();
    RenameFile(dir / "F.DAT", dir / "G.DAT");
    done.push_back("rename");
    RemoveFile(dir / "G.DAT");
    done.push_back("remove");
  };
  file_faults::Reset();
  std::vector<std::string> done;
  run(done);
  EXPECT_EQ(file_faults::OperationCount(), static_cast<long>(ops.size()));
  for (size_t k = 1; k <= ops.size(); ++k) {
    // A run whose removal failed leaves G.DAT behind. It is cleared with the standard library,
    // which does not go through the fault counter. A leftover F.DAT does no harm, as Create
    // empties it.
    fs::remove(dir / "G.DAT");
    file_faults::Reset();
    // Counted from the reset just before. With k = 5 the open, the write and both seeks pass, and
    // the read fails.
    file_faults::FailOperation(static_cast<long>(k));
    done.clear();
    IoError e = Caught([&] { run(done); });
    EXPECT_EQ(done.size(), k - 1);
    EXPECT_EQ(e.op, ops[k - 1]) << k;
    EXPECT_EQ(e.err, EIO);
    // Only once: the same run now passes.
    done.clear();
    fs::remove(dir / "G.DAT");
    // Run again without a reset, to show that the fault was used up.
    run(done);
    EXPECT_EQ(done.size(), ops.size());
  }
  file_faults::FailOperation(2);
  // Zero cancels the fault set on the line before; otherwise the write would throw out of run and
  // end the test.
  file_faults::FailOperation(0);
  done.clear();
  run(done);
  file_faults::Reset();
  EXPECT_EQ(file_faults::OperationCount(), 0);
}

// Rounds down to whole milliseconds, so a wait of 199.9 ms counts as 199.
long ElapsedMs(std::chrono::steady_clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - since)
                               .count());
}

TEST(Files, LockExcludesASecondOpenOfTheSameFile) {
  TempDir dir;
  WriteFile(dir / "G1.DAT", "");
  File a(dir / "G1.DAT", File::Mode::ReadWrite);
  File b(dir / "G1.DAT", File::Mode::ReadWrite);
  testing::Elsewhere([&] { a.Lock(); });  // as another program would
  auto start = std::chrono::steady_clock::now();
  IoError e = Caught([&] { b.Lock(200); });
  EXPECT_EQ(e.op, "lock");
  EXPECT_GE(ElapsedMs(start), 200);
  EXPECT_LT(ElapsedMs(start), testing::kPatienceMs) << "the wait went on past its timeout";
  a.Unlock();
  b.Lock(200);
  b.Unlock();
  testing::Elsewhere([&] { a.Lock(200); });
  a.Close();  // closing releases it
  b.Lock(200);
}

TEST(Files, LockWaitsForAnotherProcess) {
  TempDir dir;
  WriteFile(dir / "G1.DAT", "");
  // Two pipes set the order: ready tells the parent that the child holds the lock, and go tells
  // the child that it may end.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  testing::ChildProcess child([&] {
    // Opened after the fork, so that the child has a lock of its own and not one shared with the
    // parent.
    File f(dir / "G1.DAT", File::Mode::ReadWrite);
    f.Lock();
    char c;
    (void)!write(ready[1], "L", 1);
    (void)!read(go[0], &c, 1);
    // Keeps the lock for a while after the signal, so the parent's second Lock really has to wait.
    usleep(200'000);
    return 0;  // the lock goes with the process
  });
  ASSERT_TRUE(child.started());
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  File f(dir / "G1.DAT", File::Mode::ReadWrite);
  // The child is still waiting for its signal here, so this attempt must run out of time.
  EXPECT_EQ(Caught([&] { f.Lock(100); }).op, "lock");
  // Taken before the signal is sent, so the measured time covers the child's whole 200 ms.
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(write(go[1], "G", 1), 1);
  f.Lock(5000);
  EXPECT_GE(ElapsedMs(start), 200);
  child.Wait();
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

}  // namespace
}  // namespace dwx
