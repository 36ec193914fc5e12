// Backups taken again and again while 24 nodes save into the character file and are killed at
// random instants, some of them halfway through a write (a torn record, its journal pending),
// and the backups themselves killed now and then, until enough of each has happened: every copy
// in the backup directory holds only whole records, each one a state the record really had.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backup/backup.h"
#include "common/character.h"
#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/file.h"
#include "store/store.h"
#include "testing/child_process.h"
#include "testing/game_config.h"
#include "testing/progress.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr int kNodes = 24;
constexpr int kAppenders = 4;  // the last nodes: each save a new character, placed at the end
constexpr int kInPlace = kNodes - kAppenders;
// The load goes on until as many backups have been taken whole, nodes killed and writes torn.
constexpr int kBackups = 40, kKills = 400, kTorn = 100;
constexpr int kUserBase = 100;

// The state of user's record at version: fields all over the record differ between versions,
// so a record torn anywhere between two of them is none of these states.
CharacterRecord State(int user, int version) {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, static_cast<int16_t>(user), "NODE");
  const std::string v = std::to_string(version);
  rec.CharacterName = "U" + std::to_string(user) + "v" + v;
  rec.Race = "R" + v;
  rec.Height = "H" + v;
  rec.Weight = "W" + v;
  rec.Cash = static_cast<int16_t>(version % 30000);
  rec.Languages[2] = "L" + v;
  rec.Inventory[kInventorySlots] = static_cast<int16_t>(version % 87 + 1);
  rec.SpecialItems[kSpecialItemCount] = "S" + v;
  return rec;
}

int AppenderUser(int node, int version) { return 1000 + (node - kInPlace) * 7000 + version % 7000; }

// One node saving for ever: in place at its own record, or a new character each time. It dies
// by itself at a random write, stopping halfway through it.
[[noreturn]] void SaveForever(const std::filesystem::path& file, int node, int first_version) {
  std::mt19937 random(static_cast<unsigned>(node * 7919 + first_version));
  file_faults::CrashAfter(std::uniform_int_distribution<long>(1, 60)(random),
                          file_faults::Crash::kTornWrite);
  for (int version = first_version;; ++version) {
    if (node < kInPlace) {
      WriteRecord(file, node, EncodeCharacter(State(kUserBase + node, version)));
    } else {
      SaveCallerRecord(file, CallerLookup{},
                       EncodeCharacter(State(AppenderUser(node, version), version)));
    }
  }
}

// Why the copy is not only whole records of real states; empty when it is.
std::string CheckCopy(const std::string& bytes) {
  if (bytes.size() % kRecordSize != 0) return "a partial record";
  for (size_t at = 0; at < bytes.size(); at += kRecordSize) {
    RecordBytes rb{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, rb.begin());
    const CharacterRecord rec = DecodeCharacter(rb);
    int user = 0, version = -1;
    if (std::sscanf(rec.CharacterName.c_str(), "U%dv%d", &user, &version) != 2 ||
        user != rec.UserNumber || version < 0) {
      return "record " + std::to_string(at / kRecordSize) + " torn: " + rec.CharacterName;
    }
    if (EncodeCharacter(State(user, version)) != rb) {
      return "record " + std::to_string(at / kRecordSize) + " torn: " + rec.CharacterName + " " +
             rec.Height + " " + rec.SpecialItems[kSpecialItemCount];
    }
  }
  return "";
}

TEST(BackupUnderLoad, EveryCopyHoldsOnlyWholeRecordsOfRealStates) {
  TempDir root;
  const auto game = root / "GAME";
  std::filesystem::create_directory(game);
  testing::WriteConfigFile(game, testing::GameConfig("Killing Fields BBS", "1"));
  std::string start;
  for (int node = 0; node < kInPlace; ++node) {
    const RecordBytes b = EncodeCharacter(State(kUserBase + node, 0));
    start.append(b.begin(), b.end());
  }
  WriteFile(game / "G1.DAT", start);
  const auto file = game / "G1.DAT";

  std::vector<testing::ChildProcess> nodes(kNodes);  // killed however the test ends
  std::vector<int> next_version(kNodes, 1);
  auto start_node = [&](int node) {
    nodes[static_cast<size_t>(node)] = testing::ChildProcess(
        [&, node]() -> int { SaveForever(file, node, next_version[static_cast<size_t>(node)]); });
    next_version[static_cast<size_t>(node)] += 100000;  // a restarted node uses new versions
  };
  for (int node = 0; node < kNodes; ++node) start_node(node);

  std::atomic<bool> stop{false}, killer_ended{false};
  std::atomic<int> kills{0}, torn{0};
  std::string killer_failure;
  std::thread killer([&] {
    std::mt19937 random(4711);
    while (!stop && killer_failure.empty()) {
      usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
      for (int node = 0; node < kNodes; ++node) {  // those that died halfway through a write
        testing::ChildProcess& child = nodes[static_cast<size_t>(node)];
        if (child.Running()) continue;
        const int status = child.status();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != file_faults::kCrashExit) {
          killer_failure = "node " + std::to_string(node) + " ended: " + std::to_string(status);
          break;
        }
        ++torn;
        start_node(node);
      }
      const int node = std::uniform_int_distribution<int>(0, kNodes - 1)(random);
      testing::ChildProcess& child = nodes[static_cast<size_t>(node)];
      child.Stop();
      const int status = child.status();
      if (!WIFSIGNALED(status) &&
          !(WIFEXITED(status) && WEXITSTATUS(status) == file_faults::kCrashExit)) {
        killer_failure = "node " + std::to_string(node) + " ended: " + std::to_string(status);
        break;
      }
      ++kills;
      start_node(node);
    }
    killer_ended = true;
  });

  std::mt19937 random(815);
  int complete = 0, killed = 0;
  std::string failure;
  testing::StallWatch watch;
  while (failure.empty() && !killer_ended &&
         (complete < kBackups || kills < kKills || torn < kTorn)) {
    if (!watch.Moving(std::min(complete, kBackups) + std::min(kills.load(), kKills) +
                      std::min(torn.load(), kTorn))) {
      failure = "no nearer the goal for " + std::to_string(testing::kPatienceMs) + " ms";
      break;
    }
    testing::ChildProcess::Options quiet;
    quiet.out = testing::Stdio::File("/dev/null", O_WRONLY);
    testing::ChildProcess backup(
        [&] {
          SystemClock clock;
          EventLog log(clock, "dwxbackup", static_cast<long>(getpid()), game);
          return RunSysopCommand(kBackupCommand, game, clock, log,
                                 [&](SysopRun& run) { return RunBackup(run, "../SET"); });
        },
        quiet);
    if (std::uniform_int_distribution<int>(0, 2)(random) == 0) {
      usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
      backup.Signal(SIGKILL);
    }
    if (backup.WaitFor(testing::kPatienceMs) < 0) {
      failure = "a backup still runs after " + std::to_string(testing::kPatienceMs) + " ms";
      break;
    }
    const int status = backup.status();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      ++complete;
    } else if (WIFSIGNALED(status)) {
      ++killed;
    } else {
      failure = "a backup failed: " + std::to_string(status);
    }
    if (std::filesystem::exists(root / "SET" / "G1.DAT")) {
      const std::string why = CheckCopy(ReadFile(root / "SET" / "G1.DAT"));
      if (!why.empty()) failure = "after " + std::to_string(complete) + " backups: " + why;
    }
  }
  stop = true;
  killer.join();
  EXPECT_EQ(killer_failure, "");
  EXPECT_EQ(failure, "");
  EXPECT_EQ(ReadFile(root / "SET" / "DWX.CFG"), ReadFile(game / "DWX.CFG"));
  std::printf("backups: %d complete, %d killed; nodes killed: %d, torn writes: %d\n", complete,
              killed, kills.load(), torn.load());
}

}  // namespace
}  // namespace dwx
