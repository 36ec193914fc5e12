// Many nodes saving into one character file at the same moment. Each node is a child process
// running the program in-process in its own directory, whose DWX.CFG points at the shared game
// directory. Every child types its session up to the save, says it is ready and waits at a gate;
// when all are ready the gate opens and they all save at once.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/character.h"
#include "common/config.h"
#include "common/derived.h"
#include "creator/creator.h"
#include "door/door.h"
#include "editor/editor.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "platform/exec.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/line.h"
#include "platform/lock_map.h"
#include "platform/screen.h"
#include "store/save_queue.h"
#include "testing/child_process.h"
#include "testing/fake_launcher.h"
#include "testing/game_config.h"
#include "testing/manual_clock.h"
#include "testing/memory_ends.h"
#include "testing/memory_screen.h"
#include "testing/progress.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr int kNodes = 24;
constexpr int kRounds = 3;
constexpr const char* kPassword = "SECRET";

// Keys before the gate, then (once the gate opens) the rest. Reaching the gate writes one byte
// to the ready pipe.
class GatedSource : public ByteSource {
 public:
  GatedSource(std::string before, std::string after, int ready_fd, int gate_fd)
      : before_(std::move(before)),
        after_(std::move(after)),
        ready_fd_(ready_fd),
        gate_fd_(gate_fd) {}

  int Read(int) override {
    if (pos_ < before_.size()) return static_cast<uint8_t>(before_[pos_++]);
    if (!through_) {
      const char ready = 'r';
      if (write(ready_fd_, &ready, 1) != 1) return kEnd;
      char c;
      while (read(gate_fd_, &c, 1) > 0) {
      }
      through_ = true;
    }
    if (after_pos_ < after_.size()) return static_cast<uint8_t>(after_[after_pos_++]);
    return kEnd;
  }
  bool Ready() override { return true; }

 private:
  std::string before_, after_;
  size_t pos_ = 0, after_pos_ = 0;
  int ready_fd_, gate_fd_;
  bool through_ = false;
};

struct Node {
  std::filesystem::path dir;
  std::string before_gate, after_gate;
  int (*program)(Context&);
};

// A node directory: its DWX.CFG names the shared game directory in DOS spelling.
std::filesystem::path MakeNodeDir(const TempDir& root, const std::string& name) {
  const auto dir = root / name;
  std::filesystem::create_directory(dir);
  ConfigRecord cfg = testing::GameConfig("Many Nodes BBS");
  cfg.GamePath = "..\\GAME";
  cfg.ArLetter = "C";
  cfg.DataPath.clear();
  cfg.GmPassword = kPassword;
  testing::WriteConfigFile(dir, cfg);
  return dir;
}

// A creator node for caller 100 + i, who names the character, sets an age and a statistic.
Node CreatorNode(const TempDir& root, int i) {
  const auto dir = MakeNodeDir(root, "node" + std::to_string(i));
  WriteFile(dir / "CHAIN.TXT", std::to_string(100 + i) + "\r\nNODE " + std::to_string(i) + "\r\n");
  return {dir,
          "nRider " + std::to_string(i) + "\ra" + std::to_string(20 + i) + "\rcs" +
              std::to_string(1 + i % 15) + "\rq",
          "s", RunChargen};
}

// Runs every node in a child process, opens the gate when all are at it (after at_gate has run,
// when given), and waits for them. Returns the exit codes.
std::vector<int> RunAtOnce(const std::vector<Node>& nodes,
                           const std::function<void()>& at_gate = {}) {
  int ready[2], gate[2];
  if (pipe(ready) != 0 || pipe(gate) != 0) return {};
  std::vector<testing::ChildProcess> children;
  for (const Node& node : nodes) {
    testing::ChildProcess child([&] {
      close(ready[0]);
      close(gate[1]);
      GatedSource in(node.before_gate, node.after_gate, ready[1], gate[0]);
      testing::StringSink out;
      Line line(in, out);
      testing::ManualClock clock(12 * 3600 * 1000);
      testing::FakeLauncher launcher;
      testing::MemoryScreen screen;
      Context ctx{line, clock, launcher, screen, node.dir};
      return RunGuarded(ctx, node.program);
    });
    if (!child.started()) break;
    children.push_back(std::move(child));
  }
  close(ready[1]);
  close(gate[0]);
  // Everyone is at the gate when the ready bytes are in; a child that died on the way would
  // keep the others waiting, so the gate opens after a while anyway.
  size_t waiting = 0;
  char c;
  pollfd wait_ready{ready[0], POLLIN, 0};
  while (waiting < children.size() && poll(&wait_ready, 1, 20000) == 1 &&
         read(ready[0], &c, 1) == 1) {
    ++waiting;
  }
  EXPECT_EQ(waiting, nodes.size()) << "not every node reached its save";
  if (at_gate) at_gate();
  close(gate[1]);
  close(ready[0]);
  std::vector<int> codes;
  for (testing::ChildProcess& child : children) codes.push_back(child.Wait());
  return codes;
}

std::vector<CharacterRecord> Records(const std::filesystem::path& file) {
  const std::string bytes = ReadFile(file);
  std::vector<CharacterRecord> records;
  for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    RecordBytes rb{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, rb.begin());
    records.push_back(DecodeCharacter(rb));
  }
  return records;
}

std::string Bytes(const CharacterRecord& rec) {
  const RecordBytes b = EncodeCharacter(rec);
  return std::string(b.begin(), b.end());
}

// Each creator's record is in the file exactly once, as that caller saved it.
void ExpectEveryCreatorOnce(const std::vector<CharacterRecord>& records, int round) {
  std::map<int, int> seen;
  for (const CharacterRecord& rec : records) {
    ++seen[rec.UserNumber];
    if (rec.UserNumber < 100) continue;
    const int i = rec.UserNumber - 100;
    EXPECT_EQ(rec.UserName, "NODE " + std::to_string(i)) << "round " << round;
    EXPECT_EQ(rec.CharacterName, "Rider " + std::to_string(i)) << "round " << round;
    EXPECT_EQ(rec.Age, 20 + i) << "round " << round;
    EXPECT_EQ(rec.Strength, 1 + i % 15) << "round " << round;
  }
  for (int i = 0; i < kNodes; ++i)
    EXPECT_EQ(seen[100 + i], 1) << "node " << i << ", round " << round;
}

TEST(ConcurrentSaves, TwentyFourCreatorsSavingAtOnceLoseAndDoubleNothing) {
  for (int round = 0; round < kRounds; ++round) {
    TempDir root;
    std::filesystem::create_directory(root / "game");  // no character file yet
    std::vector<Node> nodes;
    for (int i = 0; i < kNodes; ++i) nodes.push_back(CreatorNode(root, i));

    for (int code : RunAtOnce(nodes)) EXPECT_EQ(code, kExitNormal) << "round " << round;

    const std::string bytes = ReadFile(root / "game" / "G1.DAT");
    ASSERT_EQ(bytes.size(), kNodes * kRecordSize) << "round " << round;
    ExpectEveryCreatorOnce(Records(root / "game" / "G1.DAT"), round);
  }
}

TEST(ConcurrentSaves, EditorSavingAmongCreatorsChangesOnlyItsOwnRecord) {
  for (int round = 0; round < kRounds; ++round) {
    TempDir root;
    std::filesystem::create_directory(root / "game");
    CharacterRecord edited, other, gone;
    MakeDefaultCharacter(edited, 77, "EDITED");
    MakeDefaultCharacter(other, 88, "OTHER");
    MakeDefaultCharacter(gone, 0, "GONE");
    other.Cash = 1234;
    // Callers 100 to 103 come back to their records; the others are new and fill the free
    // slots around the editor's record, then append.
    std::vector<CharacterRecord> returning(4);
    for (int i = 0; i < 4; ++i)
      MakeDefaultCharacter(returning[i], static_cast<int16_t>(100 + i),
                           "NODE " + std::to_string(i));
    const std::vector<CharacterRecord> before = {
        edited, gone, other, returning[0], gone, returning[1], returning[2], gone, returning[3]};
    std::string file;
    for (const auto& r : before) file += Bytes(r);
    WriteFile(root / "game" / "G1.DAT", file);

    std::vector<Node> nodes;
    for (int i = 0; i < kNodes; ++i) nodes.push_back(CreatorNode(root, i));
    const std::string password = std::string(kPassword) + "\r";
    nodes.push_back({MakeNodeDir(root, "sysop"), password + "a33\rm999\r", "sq", RunDwxedit});

    for (int code : RunAtOnce(nodes)) EXPECT_EQ(code, kExitNormal) << "round " << round;

    // What the editor saved: its record with the new age and cash (and the damage points its
    // sheet computes).
    CharacterRecord saved = edited;
    saved.Age = 33;
    saved.Cash = 999;
    RollModifiers modifiers{};
    ComputeDerived(saved, modifiers);
    const std::string after = ReadFile(root / "game" / "G1.DAT");
    ASSERT_EQ(after.size() % kRecordSize, 0u);
    ASSERT_EQ(after.size() / kRecordSize, 2u + kNodes) << "round " << round;
    EXPECT_EQ(after.substr(0, kRecordSize), Bytes(saved)) << "round " << round;
    EXPECT_EQ(after.substr(2 * kRecordSize, kRecordSize), Bytes(other)) << "round " << round;
    const std::vector<CharacterRecord> records = Records(root / "game" / "G1.DAT");
    ExpectEveryCreatorOnce(records, round);
    for (auto [index, user] : {std::pair{3, 100}, {5, 101}, {6, 102}, {8, 103}}) {
      EXPECT_EQ(records[static_cast<size_t>(index)].UserNumber, user) << "round " << round;
    }
  }
}

// A caller is in the creator while the sysop deletes the caller's record and a new caller takes
// the freed slot; the first caller's save must not overwrite the new caller's record.
TEST(ConcurrentSaves, CreatorWhoseRecordWasDeletedMeanwhileLeavesTheSlotsNewOwnerAlone) {
  TempDir root;
  std::filesystem::create_directory(root / "game");
  CharacterRecord first, returning, last;
  MakeDefaultCharacter(first, 50, "FIRST");
  MakeDefaultCharacter(returning, 100, "NODE 0");
  MakeDefaultCharacter(last, 70, "LAST");
  WriteFile(root / "game" / "G1.DAT", Bytes(first) + Bytes(returning) + Bytes(last));
  const Node caller = CreatorNode(root, 0);    // user 100, found at position 1
  const Node newcomer = CreatorNode(root, 1);  // user 101, new
  const auto sysop = MakeNodeDir(root, "sysop");

  std::vector<int> codes = RunAtOnce({caller}, [&] {
    {
      testing::Session s(sysop, std::string(kPassword) + "\r+dq");  // the second record, deleted
      EXPECT_EQ(RunGuarded(s.ctx, RunDwxedit), kExitNormal);
    }
    testing::Session s(newcomer.dir, newcomer.before_gate + newcomer.after_gate);
    EXPECT_EQ(RunGuarded(s.ctx, RunChargen), kExitNormal);
  });
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0], kExitNormal);

  const std::vector<CharacterRecord> records = Records(root / "game" / "G1.DAT");
  std::map<int, int> seen;
  for (const CharacterRecord& rec : records) ++seen[rec.UserNumber];
  EXPECT_EQ(seen[101], 1) << "the new caller's record was lost";
  EXPECT_EQ(seen[100], 1);
  EXPECT_EQ(seen[50], 1);
  EXPECT_EQ(seen[70], 1);
  const std::string after = ReadFile(root / "game" / "G1.DAT");
  EXPECT_EQ(after.substr(0, kRecordSize), Bytes(first));
  EXPECT_EQ(after.substr(2 * kRecordSize, kRecordSize), Bytes(last));
}

// The file's locks held by another program while new callers save: each queues its record and
// waits, until the locks go and one of them, holding them, places the others' records. Its syncs
// are slow (a disk under load), so the others' waits run out meanwhile. Each caller must be told
// "saved" exactly when the record is in the file: once 8 of 9 were told "cannot lock" while their
// records were placed.
TEST(ConcurrentSaves, SaversWhoseWaitRunsOutAreToldWhatTheHolderDid) {
  constexpr int kSavers = 9;
  TempDir root;
  std::filesystem::create_directory(root / "game");
  const auto file = root / "game" / "G1.DAT";
  std::vector<Node> nodes;
  for (int i = 0; i < kSavers; ++i) {
    Node node = CreatorNode(root, i);
    node.program = [](Context& ctx) {
      file_faults::DelaySyncs(5000);
      return RunChargen(ctx);
    };
    nodes.push_back(node);
  }
  std::thread holding;
  std::atomic<int> queued{0};
  const std::vector<int> codes = RunAtOnce(nodes, [&] {
    // The locks, taken before the savers go on; let go once every record is queued.
    auto holder = std::make_shared<File>(file, File::Mode::ReadWrite);
    holder->Lock();
    holding = std::thread([&, holder] {
      for (const int64_t until = SystemClock().MonotonicMs() + testing::kPatienceMs;
           queued < kSavers && SystemClock().MonotonicMs() < until;) {
        usleep(10'000);
        std::error_code ec;
        if (!std::filesystem::exists(SaveQueuePath(file), ec)) continue;
        File queue(SaveQueuePath(file), File::Mode::Read);
        int held = 0;
        for (int place = 0; place < kQueuePlaces; ++place) {
          held += queue.HeldByOther(locks::QueuePlace(place)) ? 1 : 0;
        }
        queued = held;
      }
      holder->Unlock();
    });
  });
  holding.join();
  EXPECT_EQ(queued, kSavers) << "not every saver queued its record";
  ASSERT_EQ(codes.size(), static_cast<size_t>(kSavers));
  std::map<int, int> in_file;
  for (const CharacterRecord& rec : Records(file)) ++in_file[rec.UserNumber];
  int saved = 0;
  for (int i = 0; i < kSavers; ++i) {
    const bool told_saved = codes[static_cast<size_t>(i)] == kExitNormal;
    EXPECT_EQ(in_file[100 + i], told_saved ? 1 : 0)
        << "node " << i << " exited with " << codes[static_cast<size_t>(i)];
    saved += told_saved ? 1 : 0;
  }
  EXPECT_GT(saved, 0);
  EXPECT_EQ(ReadFile(file).size() % kRecordSize, 0u);
}

// Callers coming in on one node while another node keeps adding new characters: every start-up
// finds the file whole and the caller's record in it.
// Callers coming in on one node while another node keeps adding new characters, until it has
// added 300 and the callers have come in 20 times: every start-up finds the file whole and the
// caller's record in it.
TEST(ConcurrentSaves, CallersStartingWhileAnotherNodeSavesFindTheirRecords) {
  TempDir root;
  std::filesystem::create_directory(root / "game");
  CharacterRecord own;
  MakeDefaultCharacter(own, 100, "NODE 0");
  own.CharacterName = "Rider 0";
  WriteFile(root / "game" / "G1.DAT", Bytes(own));
  const auto saver = MakeNodeDir(root, "saver");
  const auto caller = CreatorNode(root, 0).dir;
  const auto sysop = MakeNodeDir(root, "sysop");

  constexpr int kSaves = 300, kStarts = 20;
  testing::SharedCounters counters(3);
  std::atomic<long>& saves = counters[0];
  std::atomic<long>& failed_saves = counters[1];
  std::atomic<long>& stop = counters[2];  // set by the test once the callers have come in enough
  testing::ChildProcess saving([&] {
    for (int i = 0; i < kSaves || stop == 0; ++i) {
      WriteFile(saver / "CHAIN.TXT",
                std::to_string(1000 + i) + "\r\nNEW " + std::to_string(i) + "\r\n");
      testing::Session s(saver, "s");
      if (RunGuarded(s.ctx, RunChargen) != kExitNormal) ++failed_saves;
      ++saves;
    }
    return 0;
  });
  ASSERT_TRUE(saving.started());
  int starts = 0;
  std::map<std::string, int> failed;
  testing::StallWatch watch;
  while (saving.Running() && watch.Moving(saves)) {
    {
      testing::Session s(caller, "5");
      if (RunGuarded(s.ctx, RunDoor) != kExitNormal) ++failed["dwxdoor"];
    }
    {
      testing::Session s(caller, "q");
      const int code = RunGuarded(s.ctx, RunChargen);
      if (code != kExitNormal || s.Output().find("Rider 0") == std::string::npos)
        ++failed["chargen"];
    }
    {
      testing::Session s(sysop, std::string(kPassword) + "\r+-q");
      if (RunGuarded(s.ctx, RunDwxedit) != kExitNormal) ++failed["dwxedit"];
    }
    if (++starts == kStarts) stop = 1;
  }
  stop = 1;
  EXPECT_EQ(saving.WaitFor(testing::kPatienceMs), 0) << "the saving node failed or hung";
  EXPECT_GE(starts, kStarts) << "the saving node stopped after " << saves << " saves";
  EXPECT_GE(saves, kSaves);
  EXPECT_EQ(failed_saves, 0) << "of " << saves;
  EXPECT_EQ(failed["dwxdoor"], 0) << "of " << starts;
  EXPECT_EQ(failed["chargen"], 0) << "of " << starts;
  EXPECT_EQ(failed["dwxedit"], 0) << "of " << starts;
  EXPECT_EQ(ReadFile(root / "game" / "G1.DAT").size(), (1 + saves) * kRecordSize);
}

}  // namespace
}  // namespace dwx
