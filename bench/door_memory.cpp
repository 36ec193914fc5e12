// Peak memory of dwxdoor for a caller who quits at once, against a trivial C++ program run the
// same way. Bound: 4 MiB.
// bench-needs: dwxdoor

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/config.h"
#include "testing/game_config.h"
#include "testing/game_dir.h"
#include "testing/session.h"

namespace {

constexpr long kBoundKiB = 4096;

// Runs program in dir with input on its standard input and output thrown away; its max RSS in KiB.
long PeakKiB(const std::string& program, const std::filesystem::path& dir,
             const std::string& input) {
  dwx::testing::WriteFile(dir / "keys.txt", input);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no terminal for the title splash
    const int in = open((dir / "keys.txt").c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(out, 1);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

// DWX.CFG with everything in the one directory, and CHAIN.TXT for user 1.
struct BenchGame : dwx::testing::GameDir {
  BenchGame() : GameDir(dwx::testing::GameConfig("Bench BBS")) { WriteChain(1, "SYSOP"); }
};

long g_door = -1, g_trivial = -1;

void BM_DoorQuitsAtOnce(benchmark::State& state) {
  BenchGame game;
  for (auto _ : state) {
    g_door = PeakKiB(DWX_BIN_DIR "/dwxdoor", game.dir.path(), "5");
    g_trivial = PeakKiB(DWX_TRIVIAL_PROGRAM, game.dir.path(), "5");
    if (g_door < 0 || g_trivial < 0) state.SkipWithError("a program failed");
  }
  state.counters["door_KiB"] = static_cast<double>(g_door);
  state.counters["trivial_KiB"] = static_cast<double>(g_trivial);
}

BENCHMARK(BM_DoorQuitsAtOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::fflush(stdout);
  if (g_door > 0 && g_trivial > 0) {
    std::printf(
        "door memory: %ld KiB peak, %.2fx a trivial C++ program's %ld KiB (bound %ld KiB): %s\n",
        g_door, static_cast<double>(g_door) / static_cast<double>(g_trivial), g_trivial, kBoundKiB,
        g_door <= kBoundKiB ? "met" : "NOT MET");
  } else {
    std::printf("door memory: no figures: NOT MET\n");
  }
  benchmark::Shutdown();
  return 0;
}
