// Thousands of kill -9 at random moments while 24 nodes save into one character file, and the
// nodes then left to save until more saves have been acknowledged than there are nodes: every
// record is afterwards whole, old or new, and every save acknowledged on screen by a run that
// ended normally is in the file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/character.h"
#include "common/config.h"
#include "creator/creator.h"
#include "platform/context.h"
#include "platform/exit.h"
#include "store/store.h"
#include "testing/child_process.h"
#include "testing/game_config.h"
#include "testing/progress.h"
#include "testing/screens.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr int kNodes = 24;
constexpr int kNewCallerNodes = 4;  // the last ones: a new caller each run
constexpr int kKills = 2000;
// Threads that kill and restart nodes side by side, each its own share of them: one alone spends
// most of its time waiting for a killed node to be torn down and forking the next.
constexpr int kKillers = 4;
static_assert(kNodes % kKillers == 0, "each killer its own equal share of the nodes");
constexpr int kReturningBase = 100;
constexpr int kNewBase = 1000;

// A save acknowledged: "Saving Record....." shown and the run ended normally.
struct Ack {
  int32_t user;
  int32_t version;
};

void MakeNodeDir(const std::filesystem::path& dir) {
  std::filesystem::create_directory(dir);
  ConfigRecord cfg = testing::GameConfig("Killing Fields BBS");
  cfg.GamePath = "..\\GAME";
  testing::WriteConfigFile(dir, cfg);
}

std::string Name(int user, int version) {
  return "U" + std::to_string(user) + "v" + std::to_string(version);
}

// One node: saves its caller's character again and again, each time with the next version in
// the name, the height and the weight, and tells each acknowledged save on the pipe.
[[noreturn]] void SaveForever(const std::filesystem::path& dir, int node, int first_version,
                              int acks) {
  for (int version = first_version;; ++version) {
    const int user = node < kNodes - kNewCallerNodes ? kReturningBase + node
                                                     : kNewBase + node * 100000 + version;
    WriteFile(dir / "CHAIN.TXT",
              std::to_string(user) + "\r\nNODE " + std::to_string(node) + "\r\n");
    const std::string v = std::to_string(version);
    testing::Session s(dir, "n" + Name(user, version) + "\rhH" + v + "\rwW" + v + "\rs");
    const int code = RunGuarded(s.ctx, RunChargen);
    if (code == kExitNormal && s.Output().find(testing::kSaving) != std::string::npos) {
      const Ack ack{user, version};
      if (write(acks, &ack, sizeof ack) != sizeof ack) _exit(3);
    }
  }
}

TEST(KilledSaves, EveryRecordOldOrNewAndEveryAcknowledgedSaveKept) {
  TempDir root;
  std::filesystem::create_directory(root / "GAME");
  const auto file = root / "GAME" / "G1.DAT";
  // The returning callers' records, version 0.
  std::string start;
  for (int node = 0; node < kNodes - kNewCallerNodes; ++node) {
    CharacterRecord rec;
    MakeDefaultCharacter(rec, static_cast<int16_t>(kReturningBase + node),
                         "NODE " + std::to_string(node));
    rec.CharacterName = Name(kReturningBase + node, 0);
    rec.Height = "H0";
    rec.Weight = "W0";
    const auto b = EncodeCharacter(rec);
    start.append(b.begin(), b.end());
  }
  WriteFile(file, start);
  for (int node = 0; node < kNodes; ++node) MakeNodeDir(root / ("node" + std::to_string(node)));

  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  // Whatever node is still running is killed however the test ends.
  std::vector<testing::ChildProcess> nodes(kNodes);
  std::vector<int> next_version(kNodes, 1);
  auto start_node = [&](int node) {
    nodes[static_cast<size_t>(node)] = testing::ChildProcess([&, node]() -> int {
      close(pipe_fds[0]);
      SaveForever(root / ("node" + std::to_string(node)), node,
                  next_version[static_cast<size_t>(node)], pipe_fds[1]);
    });
    // A restarted node goes on with versions it never used.
    next_version[static_cast<size_t>(node)] += 1000;
  };
  for (int node = 0; node < kNodes; ++node) start_node(node);
  fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
  // The acknowledgements: the last version of each returning caller, each new caller.
  std::map<int, int> acked;
  int saves = 0;
  auto drain = [&] {
    Ack ack{};
    while (read(pipe_fds[0], &ack, sizeof ack) == sizeof ack) {
      acked[ack.user] = std::max(acked[ack.user], ack.version);
      ++saves;
    }
  };

  // Killer k kills nodes k, k + kKillers, ...: a node's pid and versions are only its killer's.
  // The acknowledgements are drained here meanwhile.
  std::vector<std::string> failures(kKillers);
  std::vector<int> kills_by(kKillers, 0);
  std::atomic<int> finished{0}, all_kills{0}, acked_saves{0};
  std::atomic<bool> stalled{false};
  std::vector<std::thread> killers;
  for (int k = 0; k < kKillers; ++k) {
    killers.emplace_back([&, k] {
      std::mt19937 random(12345 + static_cast<unsigned>(k));
      const int share = kKills / kKillers + (k < kKills % kKillers ? 1 : 0);
      std::string& why = failures[static_cast<size_t>(k)];
      for (int& kills = kills_by[static_cast<size_t>(k)]; kills < share; ++kills) {
        usleep(std::uniform_int_distribution<useconds_t>(0, 2000)(random));
        const int node =
            k + kKillers * std::uniform_int_distribution<int>(0, kNodes / kKillers - 1)(random);
        testing::ChildProcess& child = nodes[static_cast<size_t>(node)];
        child.Stop();
        if (!WIFSIGNALED(child.status())) {
          why = "node " + std::to_string(node) +
                " ended by itself: " + std::to_string(child.status());
          break;
        }
        start_node(node);
        ++all_kills;
      }
      // However slow the machine, the nodes save before they stop.
      while (acked_saves <= kNodes && !stalled) usleep(1000);
      for (int node = k; node < kNodes; node += kKillers) nodes[static_cast<size_t>(node)].Stop();
      ++finished;
    });
  }
  testing::StallWatch watch;
  while (finished < kKillers) {
    pollfd ready{pipe_fds[0], POLLIN, 0};
    poll(&ready, 1, 10);
    drain();
    acked_saves = saves;
    if (!watch.Moving(saves + all_kills)) stalled = true;
  }
  for (std::thread& killer : killers) killer.join();
  drain();
  int kills = 0;
  for (int k = 0; k < kKillers; ++k) {
    EXPECT_EQ(failures[static_cast<size_t>(k)], "") << "killer " << k;
    kills += kills_by[static_cast<size_t>(k)];
  }
  ASSERT_EQ(kills, kKills);
  close(pipe_fds[0]);
  close(pipe_fds[1]);

  RecordCount(file);  // the next program to come rolls back what is left
  EXPECT_FALSE(JournalPending(file));
  std::string bytes = ReadFile(file);
  bytes.resize(bytes.size() - bytes.size() % kRecordSize);  // a partial record at the end is none
  std::map<int, int> found;                                 // user: version
  for (size_t at = 0; at < bytes.size(); at += kRecordSize) {
    RecordBytes rb{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, rb.begin());
    const CharacterRecord rec = DecodeCharacter(rb);
    const std::string prefix = "U" + std::to_string(rec.UserNumber) + "v";
    ASSERT_TRUE(rec.CharacterName.starts_with(prefix))
        << "record " << at / kRecordSize << ": " << rec.CharacterName;
    const std::string v = rec.CharacterName.substr(prefix.size());
    ASSERT_TRUE(!v.empty() && v.find_first_not_of("0123456789") == std::string::npos)
        << "a torn record: " << rec.CharacterName;
    EXPECT_EQ(rec.Height, "H" + v) << "a torn record: " << rec.CharacterName;
    EXPECT_EQ(rec.Weight, "W" + v) << "a torn record: " << rec.CharacterName;
    EXPECT_EQ(found.count(rec.UserNumber), 0u) << "user " << rec.UserNumber << " twice";
    found[rec.UserNumber] = std::stoi(v);
  }
  for (const auto& [user, version] : acked) {
    ASSERT_EQ(found.count(user), 1u) << "the acknowledged save of user " << user << " is lost";
    EXPECT_GE(found[user], version) << "user " << user << " lost an acknowledged save";
  }
  EXPECT_FALSE(stalled) << "no kill or save for " << testing::kPatienceMs << " ms";
  EXPECT_GT(saves, kNodes);
  ::testing::Test::RecordProperty("kills", kills);
  ::testing::Test::RecordProperty("acknowledged_saves", saves);
  std::printf("kills: %d, acknowledged saves: %d\n", kills, saves);
}

}  // namespace
}  // namespace dwx
