// Peak memory of dwxsetup on a terminal, left with Alt-X as soon as its screen is up, against a
// trivial C++ program run on a terminal the same way. Bound: 8 MiB.
// bench-needs: dwxsetup
// bench-links: util

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "testing/child_process.h"
#include "testing/session.h"

namespace {

constexpr long kBoundKiB = 8192;

// Runs program in dir on a new 80 x 25 terminal; once its output contains ready (or after a few
// seconds) types keys. Returns the program's max RSS in KiB, or -1 when it did not end with 0.
long PeakOnTerminalKiB(const std::string& program, const std::filesystem::path& dir,
                       const std::string& ready, const std::string& keys) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return -1;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  dwx::testing::ChildProcess::Options options;
  options.dir = dir;
  options.group = dwx::testing::ChildProcess::Group::kSession;
  options.in = dwx::testing::Stdio::Fd(slave);
  options.out = options.err = dwx::testing::Stdio::Child(0);
  options.env = {"TERM=xterm-256color"};
  options.in_child = [] { ioctl(0, TIOCSCTTY, 0); };  // the controlling terminal
  dwx::testing::ChildProcess child({program}, options);
  close(slave);  // the program's end: when it ends, reading the master fails
  if (!child.started()) {
    close(master);
    return -1;
  }
  std::string seen;
  bool typed = false;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    pollfd p{master, POLLIN, 0};
    const int r = poll(&p, 1, 100);
    if (r > 0) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;  // the program closed the terminal
      seen.append(buf, static_cast<size_t>(n));
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    if (!typed && (seen.find(ready) != std::string::npos || waited > std::chrono::seconds(5))) {
      if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) break;
      typed = true;
    }
    if (waited > std::chrono::seconds(20)) {
      child.Signal(SIGKILL);
      break;
    }
  }
  const int code = child.Wait();
  close(master);
  if (code != 0) return -1;
  return child.usage().ru_maxrss;
}

long g_setup = -1, g_trivial = -1;

void BM_SetupQuitsAtOnce(benchmark::State& state) {
  dwx::testing::TempDir dir;
  for (auto _ : state) {
    g_setup = PeakOnTerminalKiB(DWX_BIN_DIR "/dwxsetup", dir.path(), "Dustwhistler Setup", "\x1bx");
    g_trivial = PeakOnTerminalKiB(DWX_TRIVIAL_PROGRAM, dir.path(), "", "\x04");
    if (g_setup < 0 || g_trivial < 0) state.SkipWithError("a program failed");
  }
  state.counters["setup_KiB"] = static_cast<double>(g_setup);
  state.counters["trivial_KiB"] = static_cast<double>(g_trivial);
}

BENCHMARK(BM_SetupQuitsAtOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::fflush(stdout);
  if (g_setup > 0 && g_trivial > 0) {
    std::printf(
        "setup memory: %ld KiB peak, %.2fx a trivial C++ program's %ld KiB (bound %ld KiB): %s\n",
        g_setup, static_cast<double>(g_setup) / static_cast<double>(g_trivial), g_trivial,
        kBoundKiB, g_setup <= kBoundKiB ? "met" : "NOT MET");
  } else {
    std::printf("setup memory: no figures: NOT MET\n");
  }
  benchmark::Shutdown();
  return 0;
}
