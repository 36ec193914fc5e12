// A league of three BBSes on 127.0.0.1 carried by the real mailer: each BBS has its own game
// directory made by the installed localbbs, characters made by chargen, its own binkd on a port
// of its own, and the installed configuration template, send job and receive hook.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/config.h"
#include "testing/game_config.h"
#include "testing/process_group.h"
#include "testing/session.h"
#include "transfer/shared/sequence_files.h"
#include "uu/uucode.h"

namespace dwx {
namespace {

namespace fs = std::filesystem;
using testing::Accepts;
using testing::FreePort;
using testing::PauseMs;
using testing::ProcessGroup;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const int kNodes[] = {5, 7, 9};

// Where binkd is: on the path, or where Debian puts it.
std::string FindBinkd() {
  for (const char* candidate : {"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd"}) {
    if (::access(candidate, X_OK) == 0) return candidate;
  }
  return {};
}

struct Bbs {
  int node;
  int port = 0;
  std::string extra_settings;
  fs::path game, spool, settings, out;
  std::unique_ptr<ProcessGroup> server;
};

class League : public ::testing::Test {
 protected:
  void SetUp() override {
    binkd_ = FindBinkd();
    ASSERT_FALSE(binkd_.empty()) << "binkd is missing: scripts/install-deps.sh installs it";
    ASSERT_EQ(
        Run({DWX_CMAKE, "--install", DWX_BUILD_DIR, "--prefix", prefix_.string()}, root_.path()), 0)
        << ReadFile(root_ / "commands.out");
    for (int node : kNodes) bbs_[node].node = node;
    for (auto& [node, b] : bbs_) {
      b.port = FreePort();
      b.game = root_ / ("game" + std::to_string(node));
      b.spool = root_ / ("spool" + std::to_string(node));
      b.settings = root_ / ("league" + std::to_string(node) + ".conf");
      b.out = root_ / ("bbs" + std::to_string(node) + ".out");
      ASSERT_EQ(
          Run({(prefix_ / "games/localbbs").string(), "--prepare", b.game.string()}, root_.path()),
          0);
      WriteConfig(b);
      for (int user = 1; user <= 2; ++user) MakeCharacter(b, user);
    }
    for (auto& [node, b] : bbs_) {
      WriteSettings(b);
      ASSERT_EQ(Configure(b), 0) << ReadFile(root_ / "commands.out");
      StartServer(b);
    }
  }

  void TearDown() override {
    for (auto& [node, b] : bbs_) b.server.reset();
  }

  fs::path Share() const { return prefix_ / "share/dustwhistler/league"; }

  // Runs a command in dir, its output into the test's log; its exit code.
  int Run(const std::vector<std::string>& argv, const fs::path& dir) {
    ProcessGroup g(argv, dir, root_ / "commands.out");
    return g.Wait(30'000);
  }

  void WriteConfig(const Bbs& b, const std::string& network = "testleague") {
    ConfigRecord cfg;
    cfg.BbsName = "BBS " + std::to_string(b.node);
    cfg.ChainPath = ".";
    cfg.GamePath = ".";
    cfg.NetworkName = network;
    cfg.NetworkNode = std::to_string(b.node);
    testing::WriteConfigFile(b.game, cfg);
  }

  // A new caller of the BBS saves a character with chargen.
  void MakeCharacter(const Bbs& b, int user) {
    WriteFile(b.game / "CHAIN.TXT", std::to_string(100 + user) + "\r\nRIDER " +
                                        std::to_string(b.node) + "-" + std::to_string(user) +
                                        "\r\n");
    WriteFile(b.game / "keys.in", "s");
    ASSERT_EQ(Run({"/bin/sh", "-c", "./CHARGEN.EXE < keys.in"}, b.game), 0);
    fs::remove(b.game / "keys.in");
  }

  void WriteSettings(Bbs& b) {
    std::string links;
    for (const auto& [node, other] : bbs_) {
      if (node == b.node) continue;
      const int low = std::min(node, b.node), high = std::max(node, b.node);
      links += std::to_string(node) + " 127.0.0.1:" + std::to_string(other.port) + " pw" +
               std::to_string(low) + "x" + std::to_string(high) + "\n";
    }
    WriteFile(b.settings, "LEAGUE=testleague\nZONE=21\nNET=1\nNODE=" + std::to_string(b.node) +
                              "\nGAME_DIR='" + b.game.string() + "'\nSPOOL='" + b.spool.string() +
                              "'\nSYSNAME='BBS " + std::to_string(b.node) +
                              "'\nPORT=" + std::to_string(b.port) + "\nBIND=127.0.0.1\nLINKS='\n" +
                              links + "'\nPROGRAMS='" + (prefix_ / "games").string() +
                              "'\nBINKD='" + binkd_ + "'\nCALL_DELAY=1\n" + b.extra_settings);
  }

  // The BBS's binkd server, listening before this returns; a port taken meanwhile by another
  // program gets the BBS a new one (and the others' configurations are written again).
  void StartServer(Bbs& b) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      b.server = std::make_unique<ProcessGroup>(
          std::vector<std::string>{(Share() / "dwx-league-binkd").string(), b.settings.string()},
          b.spool, b.out);
      for (int waited = 0; waited < 3000 && b.server->Running(); waited += 10) {
        if (Accepts(b.port)) return;
        PauseMs(10);
      }
      b.server.reset();
      b.port = FreePort();
      for (auto& [node, other] : bbs_) {
        WriteSettings(other);
        Configure(other);
      }
    }
    FAIL() << "binkd of node " << b.node << " did not start: " << ReadFile(b.out);
  }

  int Configure(const Bbs& b) {
    return Run({(Share() / "dwx-league-config").string(), b.settings.string()}, root_.path());
  }

  int Send(const Bbs& b) {
    return Run({(Share() / "dwx-league-send").string(), b.settings.string()}, b.game);
  }

  // Runs one of the league's scripts on a BBS's settings; its exit code, and its output in out.
  int Script(const std::string& name, const Bbs& b, std::string& out) {
    return Script(name, b.settings, b.game, out);
  }
  int Script(const std::string& name, const fs::path& settings, const fs::path& dir,
             std::string& out) {
    const fs::path file = root_ / (name + ".out");
    fs::remove(file);
    ProcessGroup g({(Share() / name).string(), settings.string()}, dir, file);
    const int code = g.Wait(30'000);
    out = ReadFile(file);
    return code;
  }

  // One call of a link, to deliver what its box holds, as binkd's own poll.
  int Poll(const Bbs& from, const Bbs& to) {
    return Run({binkd_, "-q", "-p", "-P", "21:1/" + std::to_string(to.node) + "@testleague",
                (from.spool / "binkd.conf").string()},
               from.spool);
  }

  void Round() {
    for (auto& [node, b] : bbs_)
      EXPECT_EQ(Send(b), 0) << node << ": " << ReadFile(root_ / "commands.out");
  }

  // Every BBS holds every other's character file as the owner has it.
  void ExpectEveryFileEverywhere() {
    for (const auto& [node, b] : bbs_) {
      for (const auto& [owner, o] : bbs_) {
        const fs::path copy = b.game / ("G" + std::to_string(owner) + ".DAT");
        ASSERT_TRUE(fs::exists(copy)) << "node " << node << " lacks G" << owner << ".DAT";
        EXPECT_TRUE(ReadFile(copy) == ReadFile(o.game / ("G" + std::to_string(owner) + ".DAT")))
            << "node " << node << " holds another G" << owner << ".DAT than its owner\n"
            << Logs();
      }
    }
  }

  // The mailers' logs, for a failure's message.
  std::string Logs() {
    std::string logs;
    for (const auto& [node, b] : bbs_) {
      if (fs::exists(b.spool / "binkd.log"))
        logs += "== node " + std::to_string(node) + "\n" + ReadFile(b.spool / "binkd.log");
    }
    return logs;
  }

  // "<sender> G<n>.UUE <receiver>" for each file a binkd log says it sent.
  std::multiset<std::string> Sent() {
    std::multiset<std::string> sent;
    const std::regex line(R"(sent: \S*/to/(\d+)/(\S+) )");
    for (const auto& [node, b] : bbs_) {
      const std::string log =
          fs::exists(b.spool / "binkd.log") ? ReadFile(b.spool / "binkd.log") : "";
      for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        sent.insert(std::to_string(node) + " " + (*it)[2].str() + " " + (*it)[1].str());
      }
    }
    return sent;
  }

  testing::Reaper reaper_;
  TempDir root_;
  fs::path prefix_ = root_ / "prefix";
  std::string binkd_;
  std::map<int, Bbs> bbs_;
};

TEST_F(League, OneRoundGivesEveryBbsEveryOthersFileOnceAndOnlyFromItsOwner) {
  Round();
  ExpectEveryFileEverywhere();
  // Each file went once over each link, and only from the BBS that owns it.
  EXPECT_EQ(Sent(), (std::multiset<std::string>{"5 G5.UUE 7", "5 G5.UUE 9", "7 G7.UUE 5",
                                                "7 G7.UUE 9", "9 G9.UUE 5", "9 G9.UUE 7"}));
  for (const auto& [node, b] : bbs_) {
    for (const auto& [other, o] : bbs_) {
      if (other == node) continue;
      EXPECT_TRUE(fs::is_empty(b.spool / "to" / std::to_string(other)));
      EXPECT_TRUE(fs::is_empty(b.spool / "from" / std::to_string(other)));
    }
  }
  // A second round, with nothing new, carries the same files again and loses nothing.
  Round();
  ExpectEveryFileEverywhere();
  EXPECT_EQ(Sent().size(), 12u);
}

TEST_F(League, AMailerKilledMidTransferUnpacksNothingAndTheNextRoundCompletes) {
  // Without a reaper the killed session stays a zombie, which binkd takes for a live session.
  if (!reaper_.Active()) GTEST_SKIP() << "this process cannot reap orphans here (qemu-user)";
  Round();
  Bbs &sender = bbs_[5], &receiver = bbs_[7];
  const std::string old = ReadFile(receiver.game / "G5.DAT");
  MakeCharacter(sender, 3);
  // The link from 5 to 7 slowed to a crawl, so the kill comes in the middle of the file.
  const fs::path conf = sender.spool / "binkd.conf";
  const std::string fast = ReadFile(conf);
  WriteFile(conf,
            std::regex_replace(fast, std::regex("(node 21:1/7@testleague -md)"), "$1 -bw 1000"));
  ProcessGroup send({(Share() / "dwx-league-send").string(), sender.settings.string()}, sender.game,
                    root_ / "commands.out");
  bool partial = false;
  for (int waited = 0; waited < 10'000 && !partial; waited += 10) {
    for (const auto& e : fs::directory_iterator(receiver.spool / "partial")) {
      if (e.path().extension() == ".dt" && fs::file_size(e.path()) > 0) partial = true;
    }
    if (!partial) PauseMs(10);
  }
  ASSERT_TRUE(partial) << "no transfer to node 7 began";
  receiver.server.reset();  // kill -9 of node 7's binkd and its session
  send.Wait(20'000);
  EXPECT_TRUE(ReadFile(receiver.game / "G5.DAT") == old);
  EXPECT_TRUE(fs::is_empty(receiver.spool / "from/5"));

  WriteFile(conf, fast);
  StartServer(receiver);
  Round();
  ExpectEveryFileEverywhere();
  EXPECT_FALSE(ReadFile(receiver.game / "G5.DAT") == old);
}

TEST_F(League, DamagedForeignAndSentOnFilesChangeNothingAndAreTold) {
  Round();
  Bbs &sender = bbs_[5], &receiver = bbs_[7];
  const auto unchanged = [&] {
    for (int owner : kNodes) {
      const std::string name = "G" + std::to_string(owner) + ".DAT";
      EXPECT_TRUE(ReadFile(receiver.game / name) == ReadFile(bbs_[owner].game / name)) << name;
    }
  };
  const std::string records = ReadFile(sender.game / "G5.DAT");
  // Each with a header newer than any packet applied, so the contents are what is refused.
  const std::string header = "League: testleague\r\nFrom: 5\r\nSequence: " +
                             std::to_string(MicrosecondsNow() + 3'600'000'000) + "\r\n";
  const std::string good = header + uucode::EncodeAll(records, "G5.DAT");
  const fs::path box = sender.spool / "to/7";
  struct Case {
    std::string name, transfer, told;
  } cases[] = {
      // Cut in the middle of a line, as a damaged file arrives.
      {"G5.UUE", good.substr(0, good.size() / 2), "No new G5.DAT from G5.UUE"},
      // Naming another file: node 7's own.
      {"G5.UUE", header + uucode::EncodeAll("stolen", "G7.DAT"),
       "G5.UUE names G7.DAT, not G5.DAT: refused"},
      // Another BBS's file sent on by node 5.
      {"G9.UUE", uucode::EncodeAll(ReadFile(bbs_[9].game / "G9.DAT"), "G9.DAT"),
       "refused G9.UUE from 21:1/5@testleague: node 5 sends only its own G5.UUE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    WriteFile(box / c.name, c.transfer);
    EXPECT_EQ(Poll(sender, receiver), 0);
    EXPECT_TRUE(fs::is_empty(box));
    unchanged();
    EXPECT_NE(ReadFile(receiver.game / "DWX.LOG").find(c.told), std::string::npos)
        << ReadFile(receiver.game / "DWX.LOG");
  }
  // The refused file is put apart; the league goes on.
  EXPECT_FALSE(fs::is_empty(receiver.spool / "refused"));
  Round();
  ExpectEveryFileEverywhere();
}

TEST_F(League, BinkdListensOnlyOnTheAddressOfTheSettings) {
  for (const auto& [node, b] : bbs_) {
    EXPECT_TRUE(Accepts(b.port)) << node;
    EXPECT_FALSE(Accepts(b.port, 0x7f000002)) << node << " listens on 127.0.0.2 too";
  }
}

TEST_F(League, ASendTellsEachLinkAndFailsWhenOneIsDownUntilItIsBack) {
  Bbs &sender = bbs_[5], &down = bbs_[9];
  down.server.reset();
  std::string out, status;
  EXPECT_EQ(Script("dwx-league-send", sender, out), 1) << out;
  EXPECT_NE(out.find("link 7 (21:1/7@testleague): ok, 1 sent, "), std::string::npos) << out;
  const std::string failed =
      "link 9 (21:1/9@testleague): FAILED: connection to 21:1/9@testleague "
      "failed: Connection refused; G5.UUE waits in to/9";
  EXPECT_NE(out.find(failed), std::string::npos) << out;
  EXPECT_NE(ReadFile(sender.game / "DWX.LOG")
                .find("link 9 (21:1/9@testleague) failed: connection to 21:1/9@testleague failed"),
            std::string::npos)
      << ReadFile(sender.game / "DWX.LOG");
  EXPECT_EQ(Script("dwx-league-send", sender, out), 1) << out;
  EXPECT_EQ(Script("dwx-league-status", sender, status), 1) << status;
  EXPECT_TRUE(std::regex_search(status, std::regex(R"(Link 9 \(21:1/9@testleague\):
  sent:     nothing yet
(.*
)*  waiting to be sent: G5.UUE sequence \d+, since .*
  FAILED: 2 calls since the last good one; the last at [-0-9 :]+: connection to .* refused)")))
      << status;

  StartServer(down);
  EXPECT_EQ(Script("dwx-league-send", sender, out), 0) << out;
  EXPECT_NE(out.find("link 9 (21:1/9@testleague): ok, 1 sent, "), std::string::npos) << out;
  EXPECT_TRUE(fs::is_empty(sender.spool / "to/9"));
  EXPECT_EQ(Send(down), 0);
  Script("dwx-league-status", sender, status);
  EXPECT_EQ(status.find("FAILED"), std::string::npos) << status;
  EXPECT_TRUE(std::regex_search(status, std::regex(R"(Link 9 .*
  sent:     sequence \d+ at [-0-9 :]+
  received: sequence \d+ at )")))
      << status;

  // A pipe in place of APPLIED.SEQ is never opened: the status says so instead of waiting on it.
  fs::rename(sender.game / "APPLIED.SEQ", root_ / "APPLIED.SEQ");
  ASSERT_EQ(::mkfifo((sender.game / "APPLIED.SEQ").c_str(), 0600), 0);
  EXPECT_EQ(Script("dwx-league-status", sender, status), 1) << status;
  EXPECT_NE(status.find("  received: not known: APPLIED.SEQ is not a file the game reads"),
            std::string::npos)
      << status;
  fs::remove(sender.game / "APPLIED.SEQ");
  fs::rename(root_ / "APPLIED.SEQ", sender.game / "APPLIED.SEQ");
}

TEST_F(League, AnOlderPacketReplayedOverTheMailerIsRefusedAndTheNextNewerOneApplied) {
  Bbs &sender = bbs_[5], &receiver = bbs_[7];
  const fs::path saved = root_ / "saved";
  fs::create_directories(saved);
  ASSERT_EQ(Run({(prefix_ / "games/dwxpack").string(), "--own", saved.string()}, sender.game), 0);
  Round();
  MakeCharacter(sender, 3);
  Round();
  const std::string newer = ReadFile(receiver.game / "G5.DAT");
  fs::copy_file(saved / "G5.UUE", sender.spool / "to/7/G5.UUE");
  EXPECT_EQ(Poll(sender, receiver), 0);
  EXPECT_TRUE(ReadFile(receiver.game / "G5.DAT") == newer);
  EXPECT_TRUE(
      std::regex_search(ReadFile(receiver.game / "DWX.LOG"),
                        std::regex(R"(G5.UUE sequence \d+ is older than sequence \d+ applied)")))
      << ReadFile(receiver.game / "DWX.LOG");
  EXPECT_FALSE(fs::is_empty(receiver.spool / "from/5"));  // kept, and replaced by the next
  Round();
  ExpectEveryFileEverywhere();
  EXPECT_TRUE(fs::is_empty(receiver.spool / "from/5"));
}

TEST_F(League, ACallWithoutAnswerIsEndedAfterTheCallTimeAndTold) {
  // Node 9 is now a host that takes the connection and never says a word.
  Bbs &sender = bbs_[5], &silent = bbs_[9];
  silent.server.reset();
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(silent.port));
  // The port binkd just left may still hold its closed connections; under load its last child
  // may take a moment to let go of it.
  const int on = 1;
  ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on), 0);
  int bound = -1;
  for (int tries = 0; tries < 100 && bound != 0; ++tries) {
    bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (bound != 0) PauseMs(50);
  }
  ASSERT_EQ(bound, 0) << "port " << silent.port << ": " << std::strerror(errno);
  ASSERT_EQ(::listen(fd, 4), 0);
  sender.extra_settings = "CALL_TIMEOUT=3\n";
  WriteSettings(sender);
  std::string out;
  EXPECT_EQ(Script("dwx-league-send", sender, out), 1) << out;
  ::close(fd);
  EXPECT_NE(out.find("link 7 (21:1/7@testleague): ok"), std::string::npos) << out;
  EXPECT_NE(out.find("link 9 (21:1/9@testleague): FAILED: not done within CALL_TIMEOUT (3 "
                     "seconds); G5.UUE waits in to/9"),
            std::string::npos)
      << out;
}

TEST_F(League, ALinkFoundBusyIsCalledOnceMoreAfterAPause) {
  // Node 7's binkd holds a session with node 5 (its busy flag, as when both call each other at
  // once) until a second after the send job began.
  Bbs &sender = bbs_[5], &receiver = bbs_[7];
  const fs::path flag = receiver.spool / "outbound/00010005.bsy";
  WriteFile(flag, std::to_string(::getpid()) + "\n");
  const fs::path file = root_ / "busy.out";
  ProcessGroup send({(Share() / "dwx-league-send").string(), sender.settings.string()}, sender.game,
                    file);
  PauseMs(1500);
  fs::remove(flag);
  EXPECT_EQ(send.Wait(30'000), 0) << ReadFile(file);
  EXPECT_NE(ReadFile(file).find("link 7 (21:1/7@testleague): ok, 1 sent, "), std::string::npos)
      << ReadFile(file) << Logs();
  EXPECT_TRUE(fs::exists(receiver.game / "G5.DAT"));
}

TEST_F(League, ANetworkNameThatIsNotTheLeaguesStopsConfigAndSendWithBothNames) {
  Bbs &sender = bbs_[5], &receiver = bbs_[7];
  WriteConfig(sender, "WildNet");
  const std::string told = "LEAGUE is \"testleague\" in " +
                           fs::canonical(sender.settings).string() + " but the Network Name in " +
                           (sender.game / "DWX.CFG").string() + " is \"WildNet\": ";
  std::string out;
  EXPECT_EQ(Script("dwx-league-config", sender, out), 2);
  EXPECT_TRUE(out.starts_with("dwx-league-config: " + told)) << out;
  EXPECT_NE(out.find("set the Network Name to \"testleague\" in dwxsetup"), std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  // Set up before the change, the send job refuses to send what every link would refuse.
  EXPECT_EQ(Script("dwx-league-send", sender, out), 2);
  EXPECT_TRUE(out.starts_with("dwx-league-send: " + told)) << out;
  EXPECT_NE(ReadFile(sender.game / "DWX.LOG").find("dwx-league-send["), std::string::npos);
  EXPECT_NE(ReadFile(sender.game / "DWX.LOG").find(told), std::string::npos);
  EXPECT_FALSE(fs::exists(receiver.game / "G5.DAT"));
  EXPECT_TRUE(fs::is_empty(sender.spool / "to/7"));

  WriteConfig(sender);
  EXPECT_EQ(Script("dwx-league-config", sender, out), 0) << out;
  EXPECT_EQ(Script("dwx-league-send", sender, out), 0) << out;
  EXPECT_TRUE(fs::exists(receiver.game / "G5.DAT"));
}

TEST_F(League, StatusIsQuietForANewLeagueAndTellsARefusedPacketWithItsReason) {
  Bbs &sender = bbs_[5], &receiver = bbs_[7];
  std::string status;
  EXPECT_EQ(Script("dwx-league-status", receiver, status), 0) << status;
  EXPECT_EQ(status.find("SILENT"), std::string::npos) << status;

  // A packet of another league, as from a BBS whose Network Name was never set.
  const std::string records = ReadFile(sender.game / "G5.DAT");
  WriteFile(sender.spool / "to/7/G5.UUE",
            "League: WildNet\r\nFrom: 5\r\nSequence: 99999999999999999\r\n" +
                uucode::EncodeAll(records, "G5.DAT"));
  EXPECT_EQ(Poll(sender, receiver), 0);
  EXPECT_EQ(Script("dwx-league-status", receiver, status), 1) << status;
  EXPECT_TRUE(std::regex_search(
      status, std::regex(R"(Link 5 \(21:1/5@testleague\):
(.*
)*  REFUSED: G5.UUE sequence 99999999999999999, since [-0-9 :]+; at [-0-9 :]+: G5.UUE is a )"
                         R"(packet of the league WildNet, not of testleague: refused; nothing )"
                         R"(changed\.
)"))) << status;
  EXPECT_EQ(status.find("SILENT"), std::string::npos) << status;

  // The next good packet replaces it, and all is well again.
  EXPECT_EQ(Send(sender), 0);
  EXPECT_EQ(Script("dwx-league-status", receiver, status), 0) << status;
  EXPECT_EQ(status.find("REFUSED"), std::string::npos) << status;

  // Silence counts from the link's set-up while nothing came from it.
  receiver.extra_settings = "SILENT_HOURS=1\n";
  WriteSettings(receiver);
  WriteFile(receiver.spool / "links/9.since", std::to_string(std::time(nullptr) - 7200) + "\n");
  EXPECT_EQ(Script("dwx-league-status", receiver, status), 1) << status;
  EXPECT_NE(status.find("SILENT: nothing applied from node 9 for more than 1 hours"),
            std::string::npos)
      << status;
  EXPECT_EQ(status.find("SILENT: nothing applied from node 5"), std::string::npos) << status;
}

// A settings file missing, no file, not shell, or lacking a name: one line from every script.
TEST_F(League, EveryScriptTellsABadSettingsFileInOneLine) {
  const Bbs& b = bbs_[5];
  const fs::path missing = root_ / "nowhere/league.conf", broken = root_ / "broken.conf",
                 lacking = root_ / "lacking.conf";
  WriteFile(broken, "LEAGUE='testleague\nNODE=5\n");
  WriteFile(lacking, "LEAGUE=testleague\nZONE=21\nNET=1\n");
  const struct {
    fs::path settings;
    std::string told;
  } cases[] = {
      {missing, "no settings file " + missing.string()},
      {root_.path(), "the settings file " + root_.path().string() + " is not a file"},
      {broken, "the settings file " + broken.string() + " does not read: "},
      {lacking, "the settings file " + lacking.string() + " sets no "},
  };
  for (const char* script : {"dwx-league-config", "dwx-league-send", "dwx-league-status",
                             "dwx-league-binkd", "dwx-league-receive"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(script) + " " + c.settings.string());
      std::string out;
      const fs::path file = root_ / "script.out";
      fs::remove(file);
      std::vector<std::string> argv = {(Share() / script).string(), c.settings.string()};
      if (std::string(script) == "dwx-league-receive")
        argv.insert(argv.end(), {(b.spool / "from/7/G7.UUE").string(), "21:1/7@testleague", "1"});
      ProcessGroup g(argv, b.game, file);
      EXPECT_EQ(g.Wait(30'000), 2);
      out = ReadFile(file);
      EXPECT_TRUE(out.starts_with(std::string(script) + ": " + c.told)) << out;
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
  }
}

}  // namespace
}  // namespace dwx
