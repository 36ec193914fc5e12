// How a character record reaches the disk: one write call of the whole 1769 bytes, with the
// signals that end a program held off. The test binary puts its own write() in front of the C
// library's and notes every call made to a character file while a program runs.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "creator/creator.h"
#include "editor/editor.h"
#include "outside/barter/barter.h"
#include "platform/exit.h"
#include "tests/hangups/program_runs.h"

namespace {

struct NotedWrite {
  size_t size;
  bool ending_signals_held;
};

volatile bool g_noting = false;
std::vector<NotedWrite>* g_noted = nullptr;

bool IsCharacterFile(int fd) {
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  const std::string path(target, static_cast<size_t>(n));
  const std::string name = path.substr(path.rfind('/') + 1);
  return name.size() > 5 && name[0] == 'G' && name.ends_with(".DAT");
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (g_noting) {
    g_noting = false;
    if (IsCharacterFile(fd)) {
      sigset_t now;
      sigprocmask(SIG_BLOCK, nullptr, &now);
      g_noted->push_back({size, sigismember(&now, SIGHUP) == 1 && sigismember(&now, SIGTERM) == 1});
    }
    g_noting = true;
  }
  return syscall(SYS_write, fd, data, size);
}

namespace dwx::hangup_test {
namespace {

TEST(RecordWrites, OneWholeRecordPerWriteWithEndingSignalsHeld) {
  struct Case {
    const char* what;
    Entry entry;
    const char* keys;
    bool with_caller;
  };
  const Case cases[] = {
      {"creator saving a new character", RunChargen, "s", false},
      {"creator saving in place", RunChargen, "s", true},
      {"editor save", RunDwxedit, "SECRET\rSQ", true},
      {"editor delete", RunDwxedit, "SECRET\r+DQ", true},
      {"trading post purchase", RunBarter, "W1\r Q\rL", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    WriteGameDir(dir.path(), c.with_caller);
    const std::string before = testing::ReadFile(dir / "G1.DAT");
    ProgramRun run(dir.path(), c.keys);
    std::vector<NotedWrite> noted;
    g_noted = &noted;
    g_noting = true;
    const int code = RunGuarded(run.ctx, c.entry);
    g_noting = false;
    g_noted = nullptr;
    EXPECT_EQ(code, kExitNormal) << run.out.All();
    ASSERT_NE(testing::ReadFile(dir / "G1.DAT"), before) << "nothing was saved";
    ASSERT_FALSE(noted.empty());
    for (const NotedWrite& w : noted) {
      EXPECT_EQ(w.size, kRecordSize);
      EXPECT_TRUE(w.ending_signals_held);
    }
  }
}

}  // namespace
}  // namespace dwx::hangup_test
