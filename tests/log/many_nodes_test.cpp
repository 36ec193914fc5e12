// 24 nodes playing and saving at once, all logging into one DWX.LOG in the shared game
// directory: every line is whole, each event has exactly one line, and none is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "common/character.h"
#include "common/config.h"
#include "creator/creator.h"
#include "door/door.h"
#include "outside/barter/barter.h"
#include "platform/exit.h"
#include "testing/child_process.h"
#include "testing/game_config.h"
#include "testing/records.h"
#include "tests/log/logged_run.h"

namespace dwx::log_test {
namespace {

using testing::TempDir;
using testing::WriteFile;

// With 24 nodes and three kinds of program dealt out by i % 3, eight of each run together. Their
// callers, 100 to 123 and 200 to 223, never overlap.
constexpr int kNodes = 24;

struct Node {
  std::filesystem::path dir;
  const char* program;
  hangup_test::Entry entry;
  std::string keys;
  int user;
  std::vector<std::string>
      lines;  // what it logs after its start, behind "<program>[<pid>] user <n>: "
};

// Caller 200 + i has a record in the shared file at position i; caller 100 + i has none.
std::filesystem::path NodeDir(const TempDir& root, int i, int user) {
  // Each node gets a directory of its own with its own DWX.CFG and CHAIN.TXT; only the game path
  // is common to all. It is written with a backslash and in capitals, while the test makes
  // root/game and looks there for the log and the records.
  const auto dir = root / ("node" + std::to_string(i));
  std::filesystem::create_directory(dir);
  ConfigRecord cfg = testing::GameConfig();
  cfg.GamePath = "..\\GAME";
  testing::WriteConfigFile(dir, cfg);
  WriteFile(dir / "CHAIN.TXT", std::to_string(user) + "\r\nNODE " + std::to_string(i) + "\r\n");
  // Empty files are enough here: the door's expected lines still show both programs started and
  // ended with exit code 0.
  for (const char* program : {"CHARGEN.EXE", "BARTER.EXE"}) WriteFile(dir / program, "");
  return dir;
}

Node MakeNode(const TempDir& root, int i) {
  // For example, i = 4 gives 4 % 3 = 1: a barter node for user 204, whose record the test has put
  // at position 4.
  switch (i % 3) {
    case 0:
      // User 100 + i has no record, so the save adds one. Which place it gets depends on the order
      // in which the nodes save, hence the "*"; the test checks the number afterwards.
      return {NodeDir(root, i, 100 + i),
              "chargen",
              RunChargen,
              "nRider " + std::to_string(i) + "\rs",
              100 + i,
              {"saved G1.DAT record *", "end: exit code 0 (normal)"}};
    case 1: {
      // A trade and the save it causes share one log line, so this text is joined to both trades
      // below. Cash starts at 200: 200 - 40 = 160 after buying, 160 + 20 = 180 after selling.
      const std::string record =
          "; saved user " + std::to_string(200 + i) + "'s record in G1.DAT, in place";
      return {NodeDir(root, i, 200 + i),
              "barter",
              RunBarter,
              "G W1\r Q\rS1\r Q\rL",
              200 + i,
              {"trade: bought Henry .44 Rifle for $40, cash now $160" + record,
               "trade: sold Henry .44 Rifle from slot 1 for $20, cash now $180" + record,
               "end: exit code 0 (normal)"}};
    }
    default:
      return {NodeDir(root, i, 200 + i),
              "dwxdoor",
              RunDoor,
              "125",
              200 + i,
              {"starting Chargen.exe", "Chargen.exe ended, exit code 0", "starting Barter.exe",
               "Barter.exe ended, exit code 0", "end: exit code 0 (normal)"}};
  }
}

// The line matches want, where a trailing "*" stands for any rest.
bool Matches(const std::string& line, const std::string& want) {
  // The star itself is cut off before comparing; a want without one must equal the line exactly,
  // so text added at its end fails.
  if (want.ends_with("*")) return line.starts_with(want.substr(0, want.size() - 1));
  return line == want;
}

// Each round starts from a fresh root, runs all nodes as separate processes and then sorts the
// shared log by process id. Order between processes is left open, but within a process it must be
// exact. Repeating the round gives the processes more chances to collide.
TEST(ManyNodes, TwentyFourNodesAtOnceLogEveryEventOnceAndWhole) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir root;
    const auto game = root / "game";
    std::filesystem::create_directory(game);
    std::string file;
    for (int i = 0; i < kNodes; ++i) {
      CharacterRecord rec;
      MakeDefaultCharacter(rec, static_cast<int16_t>(200 + i), "NODE " + std::to_string(i));
      rec.Cash = 200;
      const auto b = EncodeCharacter(rec);
      file.append(b.begin(), b.end());
    }
    WriteFile(game / "G1.DAT", file);
    std::vector<Node> nodes;
    // The vector is filled before any address is taken from it: by_pid points into it, so it must
    // not grow after this.
    for (int i = 0; i < kNodes; ++i) nodes.push_back(MakeNode(root, i));

    // Every node waits at the gate, so that they all run at once.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::map<pid_t, const Node*> by_pid;
    std::vector<testing::ChildProcess> children;
    for (const Node& node : nodes) {
      testing::ChildProcess child([&] {
        // A child must give up its own copy of the write end, or its read below would never see
        // the end of the pipe.
        close(gate[1]);
        char c;
        // Nothing is ever written to the pipe; read blocks until the last write end is closed and
        // then returns 0.
        while (read(gate[0], &c, 1) > 0) {
        }
        hangup_test::ProgramRun run(node.dir, node.keys);
        // getpid() runs in the child, so the id in the log is the one by_pid holds for this node.
        EventLog log(run.clock, node.program, getpid(), node.dir);
        LoggingLauncher launcher(run.launcher, log);
        Context ctx{run.line, run.clock, launcher, run.screen, node.dir, &log};
        return RunGuarded(ctx, node.entry);
      });
      ASSERT_TRUE(child.started());
      by_pid[child.pid()] = &node;
      children.push_back(std::move(child));
    }
    close(gate[0]);
    // This opens the gate, so it must come after every child has been started; closing it earlier
    // would let the first ones run ahead.
    close(gate[1]);
    for (testing::ChildProcess& child : children) {
      EXPECT_EQ(child.Wait(), kExitNormal) << by_pid[child.pid()]->dir;
    }

    // Each process's lines, in the order it wrote them.
    std::map<pid_t, std::vector<std::string>> seen;
    for (const std::string& line :
         testing::UnstampedLogLines(testing::ReadFile(game / "DWX.LOG"))) {
      // A line such as "chargen[812] user 100: ..." splits into the program, the id 812 and the
      // rest from the space on. A line torn or mixed with another one is likely to fail one of the
      // checks here.
      const size_t open = line.find('['), close = line.find(']');
      ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << line;
      const pid_t pid = std::stoi(line.substr(open + 1, close - open - 1));
      ASSERT_EQ(by_pid.count(pid), 1u) << line;
      const Node& node = *by_pid[pid];
      const std::string who = node.program + ("[" + std::to_string(pid) + "]");
      ASSERT_EQ(line.substr(0, open), node.program) << line;
      seen[pid].push_back(line.substr(who.size()));
    }
    for (const auto& [pid, node] : by_pid) {
      // A process that logged nothing gets an empty list here and fails the count below instead of
      // being passed over.
      const std::vector<std::string>& lines = seen[pid];
      SCOPED_TRACE(node->dir.string());
      // The extra line is the start, which carries no user. An exact count catches both a lost
      // line and a doubled one.
      ASSERT_EQ(lines.size(), node->lines.size() + 1);
      EXPECT_EQ(lines[0], ": start");
      const std::string user = " user " + std::to_string(node->user) + ": ";
      for (size_t k = 0; k < node->lines.size(); ++k) {
        const std::string& line = lines[k + 1];
        EXPECT_TRUE(line.starts_with(user) && Matches(line.substr(user.size()), node->lines[k]))
            << line << " / " << node->lines[k];
      }
      // A new record's line names the place it went to.
      if (node->entry == RunChargen) {
        const std::string saved = user + "saved G1.DAT record ";
        // stoi stops at the space after the number. The log counts records from 1 and RecordAt
        // from 0: record 25 is position 24, the first one behind the 24 records written above.
        const int position = std::stoi(lines[1].substr(saved.size())) - 1;
        EXPECT_EQ(testing::RecordAt(game / "G1.DAT", position).UserNumber, node->user) << lines[1];
        // Compares the part that the "*" let through: the user and the word "new" must be there as
        // well.
        EXPECT_EQ(lines[1], saved + std::to_string(position + 1) + " (user " +
                                std::to_string(node->user) + "), new");
      }
    }
  }
}

}  // namespace
}  // namespace dwx::log_test
