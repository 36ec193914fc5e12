#include "transfer/unpack/recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "transfer/shared/temporaries.h"

namespace dwx {

int LockDirectory(const std::filesystem::path& dir, int timeout_ms) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw IoError{"lock", dir.string(), errno};
  for (int waited = 0;; waited += 20) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    const int err = errno;
    if (err == EINTR) continue;
    if (err != EWOULDBLOCK || waited >= timeout_ms) {
      ::close(fd);
      throw IoError{"lock", dir.string(), err};
    }
    timespec pause{0, 20'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

void RecoverInterruptedRuns(TransferRun& run) {
  for (const auto& aside : FindFiles(run.ctx.cwd, run.config.GamePath + "\\G*.$$$")) {
    const std::string name = aside.filename().string();
    const std::string character = run.config.GamePath + "\\" + BaseName(name) + "DAT";
    if (FileExists(run.ctx.cwd, character)) continue;
    RenameFile(aside, ResolveDosPath(run.ctx.cwd, character));
    TellDone(run,
             "Put back " + BaseName(name) + "DAT from " + name + ", left by an interrupted run.");
  }
  // The decoder works in a directory of its own in the game directory.
  RemoveStaleTemporaries(ResolveDosPath(run.ctx.cwd, run.config.GamePath), "G*.DAT");
}

}  // namespace dwx
