// Waiting for the locks of platform/lock_map.h: a waiter sleeps until the holder lets go, a
// hang-up signal does not end the wait, and each directory lock has its own place.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/dir_lock.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/terminal.h"
#include "testing/child_process.h"
#include "testing/elsewhere.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The holder sends SIGHUP after about 133 ms and exits after about 400. The test asks for a wait
// of only 200, since some of the hold passes before its clock starts.
constexpr int kHoldMs = 400;
constexpr locks::DirectoryLockSpec kTestLock{"TEST.LCK", 200};

// Other exceptions pass through. When nothing is thrown, the failure is noted and an empty error
// returned, so the caller's comparison can still run.
IoError Caught(const std::function<void()>& f) {
  try {
    f();
  } catch (const IoError& e) {
    return e;
  }
  ADD_FAILURE() << "no IoError";
  return {};
}

// Counts how often the calling thread gave up the processor by itself, as it does when it sleeps.
// One long sleep adds about one; a loop of short naps adds one for each.
long ContextSwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

// A child process that takes a lock with hold(), tells the parent, sends it SIGHUP after a while,
// and ends (letting the lock go) after kHoldMs.
class Holder {
 public:
  // The byte is sent only after hold() returns, so once ready() is true the lock is taken and the
  // test can start its wait.
  explicit Holder(const std::function<std::shared_ptr<void>()>& hold) {
    int ready[2];
    if (pipe(ready) != 0) return;
    const pid_t parent = getpid();
    child_ = testing::ChildProcess([&]() -> int {
      close(ready[0]);
      const auto held = hold();
      (void)!write(ready[1], "L", 1);
      usleep(kHoldMs / 3 * 1000);
      kill(parent, SIGHUP);
      usleep(kHoldMs * 2 / 3 * 1000);
      _exit(0);  // the lock goes with the process
    });
    // If the child dies before it writes, the read below returns 0 only when no write end is open.
    // With this copy left open it would block forever.
    close(ready[1]);
    char c;
    ready_ = read(ready[0], &c, 1) == 1;
    close(ready[0]);
  }
  // Waiting here keeps one case's child, and its signal, from reaching into the next case.
  ~Holder() { child_.Wait(); }
  bool ready() const { return ready_; }

 private:
  testing::ChildProcess child_;
  bool ready_ = false;
};

// hold runs in the child and wait in the test's own process. The shared_ptr<void> lets a File and
// a DirectoryLock be kept alike, and still destroys each as its own type.
struct WaitCase {
  const char* name;
  std::function<std::shared_ptr<void>(const std::filesystem::path& dir)> hold;
  std::function<void(const std::filesystem::path& dir)> wait;  // throws when it fails
};

std::shared_ptr<void> HeldFile(const std::filesystem::path& dir, File::Mode mode,
                               void (File::*take)(int)) {
  auto file = std::make_shared<File>(dir / "G1.DAT", mode);
  ((*file).*take)(5000);
  return file;
}

TEST(LockWaits, AWaiterSleepsUntilTheHolderLetsGoAndAHangUpDoesNotEndTheWait) {
  // The 5000 ms allowed is far more than the 400 of the hold, so a waiter that throws has failed
  // for another reason than a slow holder.
  const WaitCase cases[] = {
      {"writer after a writer",
       [](const auto& dir) { return HeldFile(dir, File::Mode::ReadWrite, &File::Lock); },
       [](const auto& dir) { File(dir / "G1.DAT", File::Mode::ReadWrite).Lock(5000); }},
      {"reader after a writer",
       [](const auto& dir) { return HeldFile(dir, File::Mode::ReadWrite, &File::Lock); },
       [](const auto& dir) { File(dir / "G1.DAT", File::Mode::Read).Lock(5000); }},
      {"writer after a reader",
       [](const auto& dir) { return HeldFile(dir, File::Mode::Read, &File::Lock); },
       [](const auto& dir) { File(dir / "G1.DAT", File::Mode::ReadWrite).Lock(5000); }},
      {"searcher after a searcher",
       [](const auto& dir) { return HeldFile(dir, File::Mode::ReadWrite, &File::LockSearch); },
       [](const auto& dir) { File(dir / "G1.DAT", File::Mode::ReadWrite).WaitSearch(5000); }},
      {"directory lock after its holder",
       [](const auto& dir) {
         return std::make_shared<DirectoryLock>(dir, locks::DirectoryLockSpec{"", 5000});
       },
       [](const auto& dir) {
         DirectoryLock(dir, locks::DirectoryLockSpec{"", 5000});
       }},
      {"lock file after its holder",
       [](const auto& dir) {
         return std::make_shared<DirectoryLock>(dir, locks::DirectoryLockSpec{"T.LCK", 5000});
       },
       [](const auto& dir) {
         DirectoryLock(dir, locks::DirectoryLockSpec{"T.LCK", 5000});
       }},
  };
  // Must come before the first Holder: the default action of SIGHUP would end the test process.
  InstallSignalHandlers();
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "G1.DAT", std::string(100, 'x'));
    // Cleared before the child starts, so the flag checked at the end can come only from this
    // case's signal.
    ClearHangupForTests();
    Holder holder([&] { return c.hold(dir.path()); });
    ASSERT_TRUE(holder.ready());
    const auto start = std::chrono::steady_clock::now();
    const long switches = ContextSwitches();
    try {
      c.wait(dir.path());
    } catch (const IoError& e) {
      ADD_FAILURE() << IoErrorReport(e);
    }
    const long slept = ContextSwitches() - switches;
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kHoldMs / 2));
    EXPECT_TRUE(HangupRequested());  // the signal came during the wait, which went on
    // A poll every 10 ms would wake about 40 times in 400 ms, while a real sleep wakes for little
    // more than the signal and the release.
    EXPECT_LT(slept, 20) << "a waiter that polls wakes up again and again";
  }
  ClearHangupForTests();
}

TEST(LockWaits, AWaitEndsAtItsTimeWhenTheProgramWasStartedWithRealTimeSignalsHeld) {
  TempDir dir;
  WriteFile(dir / "G1.DAT", "");
  File holder(dir / "G1.DAT", File::Mode::ReadWrite);
  testing::Elsewhere([&] { holder.Lock(); });  // as another program would
  sigset_t held, before;
  sigemptyset(&held);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&held, s);
  sigprocmask(SIG_BLOCK, &held, &before);
  File waiter(dir / "G1.DAT", File::Mode::ReadWrite);
  EXPECT_EQ(Caught([&] { waiter.Lock(200); }).op, "lock");
  sigset_t now;
  sigprocmask(SIG_SETMASK, &before, &now);
  EXPECT_TRUE(sigismember(&now, SIGRTMIN));  // the mask is as it was
}

// The error names the place that was locked: TEST.LCK for one, the directory itself for the other.
TEST(LockWaits, EachDirectoryLockHasItsOwnPlace) {
  TempDir dir;
  const DirectoryLock whole(dir.path(), locks::DirectoryLockSpec{"", 200});
  const DirectoryLock file(dir.path(), kTestLock);  // not kept out by the other
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "TEST.LCK"));
  // A second open of either, in this process too, waits for its timeout.
  const auto start = std::chrono::steady_clock::now();
  const IoError e = Caught([&] { DirectoryLock again(dir.path(), kTestLock); });
  EXPECT_EQ(e.op, "lock");
  EXPECT_EQ(e.file, (dir / "TEST.LCK").string());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(Caught([&] { DirectoryLock again(dir.path(), {"", 100}); }).file, dir.path().string());
}

// What is in a lock file's place that is not a regular file of its own is refused with the
// line its kind gives, and nothing is made or opened through it.
TEST(LockWaits, ALockFileThatIsNotOneIsRefusedWithWhatItIs) {
  const std::pair<const char*, std::function<bool(const std::filesystem::path&)>> forms[] = {
      {"a symbolic link",
       [](const std::filesystem::path& lock) {
         WriteFile(lock.parent_path() / "target", "keep");
         std::filesystem::create_symlink(lock.parent_path() / "target", lock);
         return true;
       }},
      {"a symbolic link",  // to nothing: not made there
       [](const std::filesystem::path& lock) {
         std::filesystem::create_symlink(lock.parent_path() / "made", lock);
         return true;
       }},
      {"a FIFO", [](const std::filesystem::path& lock) { return mkfifo(lock.c_str(), 0600) == 0; }},
      {"a directory",
       [](const std::filesystem::path& lock) { return std::filesystem::create_directory(lock); }},
      {"a character device",
       [](const std::filesystem::path& lock) {
         return mknod(lock.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;  // root only
       }},
  };
  for (const auto& [form, plant] : forms) {
    SCOPED_TRACE(form);
    TempDir dir;
    if (!plant(dir / "TEST.LCK")) continue;
    const IoError e = Caught([&] { DirectoryLock lock(dir.path(), kTestLock); });
    EXPECT_EQ(IoErrorReport(e), "I/O error: cannot open " + (dir / "TEST.LCK").string() +
                                    ": it is " + form + ", which a lock file must not be");
    EXPECT_FALSE(std::filesystem::exists(dir / "made"));
    if (std::filesystem::exists(dir / "target")) {
      EXPECT_EQ(ReadFile(dir / "target"), "keep");
    }
  }
}

}  // namespace
}  // namespace dwx
