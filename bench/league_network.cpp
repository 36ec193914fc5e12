// A league on a faulty network, at 20 and at 50 BBSes: each BBS in a network namespace of its
// own, joined by a bridge in a namespace of the run's own, with binkd and the league's send job
// and receive hook. At 20 each BBS links to every other, at 50 to six (three on each side of a
// ring); a BBS sends only its own file, so it is to reach the BBSes it links to. Some links lose
// 10% of their packets (nftables), some BBSes reach the bridge only through a wire of
// 200 ms ± 100 ms (vde_switch and wirefilter), two BBSes are cut off for three rounds and then
// healed, one BBS's binkd is killed in the middle of a round, one BBS's disk is full for a
// round, and one BBS's mailer sends a packet twice and an older one after it. Between rounds
// callers save characters. Figures: the rounds until every BBS holds the newest file of each BBS it
// links to byte for byte after the healing (bound: 8), the packets sent, the duplicates and older
// packets refused; no BBS may ever apply an older packet after a newer one (read from DWX.LOG).
// Everything started is stopped and the namespaces removed, also on failure. Needs root (ip netns),
// binkd, nft, vde_switch and wirefilter. bench-needs: dwxpack dwxunpk dwx-uuencode dwx-uudecode

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/helpers/league_game.h"
#include "common/character.h"
#include "testing/child_process.h"
#include "testing/process_group.h"
#include "testing/session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using dwx::testing::ProcessGroup;
using dwx::testing::ReadFile;
using dwx::testing::WriteFile;

constexpr int kRecords = 20;  // characters in each BBS's file: about 47 KB as a packet
constexpr int kBoundRounds = 8;
constexpr int kPartitionFrom = 2, kPartitionRounds = 3;
const fs::path kBin = DWX_BIN_DIR;
const fs::path kLeague = fs::path(DWX_SOURCE_DIR) / "league";

std::string Find(const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates) {
    if (::access(c.c_str(), X_OK) == 0) return c;
  }
  return {};
}

// A shell command line (its commands chained, a text given to nft), with its output on the
// benchmark's own; its exit code, or -1 when it still ran after a minute (it is killed then). The
// shell stays in the benchmark's process group: a daemon it starts leaves that on its own.
int ShellStatus(const std::string& command) {
  dwx::testing::ChildProcess::Options options;
  options.in = dwx::testing::Stdio::Null();
  dwx::testing::ChildProcess shell({"/bin/sh", "-c", command}, options);
  return shell.WaitFor(60'000);
}

// A shell command line that must work.
void Sh(const std::string& command) {
  if (ShellStatus(command) != 0) throw std::runtime_error("failed: " + command);
}

std::string Address(int node) {
  return "10.231." + std::to_string(node / 250) + "." + std::to_string(node % 250 + 1);
}

struct Bbs {
  int node = 0;
  std::string ns;
  fs::path game, spool, settings, programs;
  std::unique_ptr<ProcessGroup> server;
  std::vector<int> links;
  int saves = 0;
};

class Network {
 public:
  Network(int count, std::string binkd) : count_(count), binkd_(std::move(binkd)) {
    RemoveLeftovers();
    hub_ = tag_ + "-hub";
    Sh("ip netns add " + hub_);
    made_.push_back(hub_);
    Sh("ip -n " + hub_ + " link set lo up && ip -n " + hub_ +
       " link add br0 type bridge && ip -n " + hub_ + " link set br0 up");
    for (int node = 1; node <= count_; ++node) {
      Bbs& b = bbs_[node];
      b.node = node;
      b.ns = tag_ + "-" + std::to_string(node);
      b.game = root_ / ("game" + std::to_string(node));
      b.spool = root_ / ("spool" + std::to_string(node));
      b.settings = root_ / ("league" + std::to_string(node) + ".conf");
      b.programs = kBin;
      // Every other BBS at 20; at more, three on each side of a ring. A BBS sends only its own
      // file, so the BBSes it links to are those that hold it.
      if (count_ <= 20) {
        for (int other = 1; other <= count_; ++other)
          if (other != node) b.links.push_back(other);
      } else {
        for (int d : {-3, -2, -1, 1, 2, 3}) b.links.push_back((node - 1 + d + count_) % count_ + 1);
      }
      Host(b);
      MakeGame(b);
    }
    // Static neighbours: the bridge's hosts need no address resolution under load.
    for (auto& [node, b] : bbs_) {
      for (int other : b.links) {
        Sh("ip -n " + b.ns + " neigh replace " + Address(other) + " lladdr " + Mac(other) +
           " dev eth0 nud permanent");
      }
    }
    // Faults that stay: loss on some links, delay on some hosts; and a disk that will fill.
    for (auto& [node, b] : bbs_) {
      if (node % 4 == 0) Lossy(b, b.links[2]);
      if (node % 4 == 2) Delayed(b);
    }
    for (auto& [node, b] : bbs_) WriteSettings(b);
  }

  ~Network() {
    for (auto& [node, b] : bbs_) b.server.reset();
  }

  bool Start() {
    for (auto& [node, b] : bbs_) {
      ProcessGroup config({(kLeague / "dwx-league-config").string(), b.settings.string()},
                          root_.path(), root_ / "commands.out");
      if (config.Wait(30'000) != 0) return false;
      StartServer(b);
    }
    return true;
  }

  // One round: some callers save, every BBS runs its send job at once, and the hooks settle.
  void Round(int round, bool saves) {
    for (auto& [node, b] : bbs_) {
      if (saves && (node + round) % 3 == 0) Save(b, round);
    }
    // Round 3 (while two BBSes are cut off): one binkd is killed in the middle of the round and
    // one BBS's disk is full.
    const bool faults = round == kPartitionFrom + 1;
    if (faults) FillDisk(bbs_[5], true);
    // The send jobs start spread over four seconds in an order of each round's own, as BBSes
    // run them at times of their own: two BBSes that call each other at once find each other
    // busy, in that round only.
    std::vector<int> order;
    for (auto& [node, b] : bbs_) order.push_back(node);
    std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(round)));
    std::vector<std::unique_ptr<ProcessGroup>> sends;
    for (int node : order) {
      Bbs& b = bbs_[node];
      dwx::testing::PauseMs(4000 / count_);
      sends.push_back(std::make_unique<ProcessGroup>(
          std::vector<std::string>{"/usr/sbin/ip", "netns", "exec", b.ns,
                                   (kLeague / "dwx-league-send").string(), b.settings.string()},
          b.game, root_ / ("send" + std::to_string(node) + ".out")));
    }
    if (faults) {
      dwx::testing::PauseMs(400);
      bbs_[1].server.reset();
    }
    for (auto& s : sends) s->Wait(180'000);
    dwx::testing::PauseMs(1000);
    if (faults) {
      StartServer(bbs_[1]);
      FillDisk(bbs_[5], false);
    }
    if (round == 1) PackAside(bbs_[2], "old");
    if (round == kPartitionFrom + kPartitionRounds) Replays(bbs_[2]);  // with every link up
  }

  // A mailer that sends again: the BBS's links get a new packet of it, the same packet again,
  // and one packed before the last round's.
  void Replays(Bbs& b) {
    PackAside(b, "new");
    for (const char* which : {"new", "new", "old"}) {
      const std::string name = "G" + std::to_string(b.node) + ".UUE";
      std::vector<std::string> argv = {
          "/usr/sbin/ip",      "netns", "exec", b.ns, (kLeague / "dwx-league-binkd").string(),
          b.settings.string(), "-q",    "-p"};
      for (int other : b.links) {
        fs::copy_file(root_ / ("aside-" + std::string(which)) / name,
                      b.spool / "to" / std::to_string(other) / name,
                      fs::copy_options::overwrite_existing);
        argv.push_back("-P");
        argv.push_back("21:1/" + std::to_string(other) + "@netleague");
      }
      ProcessGroup poll(argv, b.spool, root_ / "replays.out");
      poll.Wait(120'000);
      dwx::testing::PauseMs(500);
    }
  }

  // The BBS's packet as its send job makes it, kept aside.
  void PackAside(const Bbs& b, const std::string& which) {
    const fs::path dir = root_ / ("aside-" + which);
    fs::create_directories(dir);
    ProcessGroup pack({(kBin / "dwxpack").string(), "--own", dir.string()}, b.game,
                      root_ / "commands.out");
    pack.Wait(30'000);
  }

  void Cut(const Bbs& b, bool cut) {
    if (cut) {
      Sh("ip netns exec " + b.ns +
         " nft -f - <<'EOF'\ntable inet dwxcut {\n chain in { type filter hook input priority 0; "
         "iif != lo drop; }\n chain out { type filter hook output priority 0; oif != lo drop; "
         "}\n}\nEOF");
    } else {
      Sh("ip netns exec " + b.ns + " nft delete table inet dwxcut");
    }
  }

  std::map<int, Bbs>& bbses() { return bbs_; }

  // The copies that differ from their owner's file, on the BBSes it links to.
  int Missing() {
    int n = 0;
    for (auto& [node, b] : bbs_) {
      for (int owner : b.links) {
        const Bbs& o = bbs_[owner];
        const std::string name = "G" + std::to_string(owner) + ".DAT";
        if (!fs::exists(b.game / name) || ReadFile(b.game / name) != ReadFile(o.game / name)) ++n;
      }
    }
    return n;
  }

  // With DWX_LEAGUE_KEEP set, the run's files are copied there.
  void Keep() {
    if (const char* keep = std::getenv("DWX_LEAGUE_KEEP"))
      ShellStatus("rm -rf '" + std::string(keep) + "' && cp -a '" + root_.path().string() + "' '" +
                  keep + "'");
  }

  // Every BBS holds the file of each BBS it links to as its owner has it.
  bool Converged() { return Missing() == 0; }

  // Packets binkd sent, over all links.
  long PacketsSent() {
    long n = 0;
    const std::regex sent(R"(sent: \S*/to/\d+/G\d+\.UUE )");
    for (auto& [node, b] : bbs_) {
      const std::string log = ReadFile(b.spool / "binkd.log");
      n +=
          std::distance(std::sregex_iterator(log.begin(), log.end(), sent), std::sregex_iterator());
    }
    return n;
  }

  // Packets refused as a duplicate of the one applied or older than it.
  long Refused() {
    long n = 0;
    const std::regex refused(R"((is the one applied already|is older than sequence \d+ applied))");
    for (auto& [node, b] : bbs_) {
      const std::string log = ReadFile(b.game / "DWX.LOG");
      n += std::distance(std::sregex_iterator(log.begin(), log.end(), refused),
                         std::sregex_iterator());
    }
    return n;
  }

  // The packets applied after a newer one of their sender, read from every DWX.LOG.
  long OlderApplied() {
    long n = 0;
    const std::regex applied(R"(Unpacked G\d+\.UUE into G\d+\.DAT, sequence (\d+) of node (\d+))");
    for (auto& [node, b] : bbs_) {
      const std::string log = ReadFile(b.game / "DWX.LOG");
      std::map<std::string, unsigned long long> last;
      for (auto it = std::sregex_iterator(log.begin(), log.end(), applied);
           it != std::sregex_iterator(); ++it) {
        const unsigned long long seq = std::stoull((*it)[1].str());
        auto& l = last[(*it)[2].str()];
        if (seq <= l) ++n;
        l = seq;
      }
    }
    return n;
  }

 private:
  static std::string Mac(int node) {
    char mac[32];
    std::snprintf(mac, sizeof mac, "02:dc:00:00:%02x:%02x", node / 256, node % 256);
    return mac;
  }

  // The BBS's namespace, its end of a veth pair as eth0 and the other end on the bridge.
  void Host(Bbs& b) {
    const std::string n = std::to_string(b.node);
    Sh("ip netns add " + b.ns);
    made_.push_back(b.ns);
    Sh("ip -n " + b.ns + " link set lo up && ip -n " + hub_ + " link add v" + n +
       " type veth peer name eth0 netns " + b.ns + " && ip -n " + b.ns + " link set eth0 address " +
       Mac(b.node) + " && ip -n " + b.ns + " addr add " + Address(b.node) +
       "/16 dev eth0 && ip -n " + b.ns + " link set eth0 up && ip -n " + hub_ + " link set v" + n +
       " master br0 && ip -n " + hub_ + " link set v" + n + " up");
  }

  // 10% of the packets between the BBS and the other are lost, each way.
  void Lossy(const Bbs& b, int other) {
    const std::string a = Address(other);
    Sh("ip netns exec " + b.ns +
       " nft -f - <<'EOF'\ntable inet dwxloss {\n chain in { type filter " +
       "hook input priority 0; ip saddr " + a +
       " numgen random mod 10 == 0 drop; }\n chain out { " +
       "type filter hook output priority 0; ip daddr " + a +
       " numgen random mod 10 == 0 drop; }\n}\nEOF");
  }

  // The BBS's link leaves the bridge for a bridge of its own with tap A; tap B is on the bridge,
  // and wirefilter carries the frames between them 200 ms ± 100 ms late, both ways.
  void Delayed(const Bbs& b) {
    const std::string n = std::to_string(b.node), ip = "ip -n " + hub_ + " ";
    const fs::path sock = root_ / ("switch" + n);
    Sh(ip + "link add bd" + n + " type bridge && " + ip + "link set bd" + n + " up && " + ip +
       "link set v" + n + " nomaster && " + ip + "link set v" + n + " master bd" + n + " && " + ip +
       "tuntap add dev ta" + n + " mode tap && " + ip + "tuntap add dev tb" + n + " mode tap && " +
       ip + "link set ta" + n + " master bd" + n + " && " + ip + "link set tb" + n +
       " master br0 && " + ip + "link set ta" + n + " up && " + ip + "link set tb" + n + " up");
    Sh("ip netns exec " + hub_ + " vde_switch --daemon --hub --tap ta" + n + " --sock '" +
       sock.string() + "' </dev/null >'" + (root_ / ("switch" + n + ".log")).string() + "' 2>&1");
    for (int waited = 0; !fs::exists(sock / "ctl") && waited < 5000; waited += 20)
      dwx::testing::PauseMs(20);
    Sh("ip netns exec " + hub_ + " setsid -f sh -c 'sleep infinity | wirefilter -v " +
       sock.string() + ":tap://tb" + n + " -d 200+100' </dev/null >'" +
       (root_ / ("wire" + n + ".log")).string() + "' 2>&1");
  }

  void MakeGame(Bbs& b) {
    dwx::bench::MakeLeagueGame(b.game, kBin, "netleague", b.node);
    Save(b, 0);
  }

  // A caller's save: the BBS's file with one character changed.
  void Save(Bbs& b, int round) {
    ++b.saves;
    std::string file;
    for (int user = 1; user <= kRecords; ++user) {
      dwx::CharacterRecord rec;
      dwx::MakeDefaultCharacter(rec, static_cast<int16_t>(user), "BBS " + std::to_string(b.node));
      rec.CharacterName = "Rider " + std::to_string(b.node) + "-" + std::to_string(user);
      if (user == round % kRecords + 1) rec.Cash = static_cast<int16_t>(b.saves);
      const auto r = dwx::EncodeCharacter(rec);
      file.append(r.begin(), r.end());
    }
    const fs::path path = b.game / ("G" + std::to_string(b.node) + ".DAT");
    WriteFile(b.game / ".save.tmp", file);
    fs::rename(b.game / ".save.tmp", path);
  }

  void WriteSettings(const Bbs& b) {
    std::string links;
    for (int other : b.links) {
      links += std::to_string(other) + " " + Address(other) + ":24554 pw" +
               std::to_string(std::min(other, b.node)) + "x" +
               std::to_string(std::max(other, b.node)) + "\n";
    }
    WriteFile(b.settings, "LEAGUE=netleague\nZONE=21\nNET=1\nNODE=" + std::to_string(b.node) +
                              "\nGAME_DIR='" + b.game.string() + "'\nSPOOL='" + b.spool.string() +
                              "'\nPORT=24554\nBIND=" + Address(b.node) + "\nLINKS='\n" + links +
                              "'\nPROGRAMS='" + b.programs.string() + "'\nBINKD='" + binkd_ +
                              "'\nCALL_DELAY=1\nCALL_TIMEOUT=30\n");
  }

  void StartServer(Bbs& b) {
    b.server = std::make_unique<ProcessGroup>(
        std::vector<std::string>{"/usr/sbin/ip", "netns", "exec", b.ns,
                                 (kLeague / "dwx-league-binkd").string(), b.settings.string()},
        b.spool, root_ / ("server" + std::to_string(b.node) + ".out"));
    dwx::testing::PauseMs(100);
  }

  // A full disk for the unpack tool: it may write no file past 8 KiB, so no character file.
  void FillDisk(Bbs& b, bool full) {
    if (full) {
      const fs::path dir = root_ / "full";
      fs::create_directories(dir);
      WriteFile(dir / "dwxunpk",
                "#!/bin/sh\nulimit -f 8\nexec '" + (kBin / "dwxunpk").string() + "' \"$@\"\n");
      fs::permissions(dir / "dwxunpk", fs::perms::owner_all);
      fs::create_symlink(kBin / "dwxpack", dir / "dwxpack");
      b.programs = dir;
    } else {
      b.programs = kBin;
    }
    WriteSettings(b);
  }

  // Namespaces left by runs whose process is gone.
  void RemoveLeftovers() {
    for (const auto& e : fs::directory_iterator("/run/netns", ec_)) {
      std::smatch m;
      const std::string name = e.path().filename().string();
      if (!std::regex_match(name, m, std::regex(R"(dwxlg(\d+)-.*)"))) continue;
      if (fs::exists("/proc/" + m[1].str())) continue;
      ShellStatus("kill -9 $(ip netns pids " + name + ") 2>/dev/null; ip netns del " + name);
    }
  }

  // The namespaces made, with every process in them, go last, also when the constructor fails.
  struct Namespaces {
    std::vector<std::string> names;
    void push_back(const std::string& name) { names.push_back(name); }
    ~Namespaces() {
      for (const std::string& ns : names) {
        ShellStatus("kill -9 $(ip netns pids " + ns + ") 2>/dev/null; ip netns del " + ns +
                    " 2>/dev/null");
      }
    }
  } made_;
  std::error_code ec_;
  dwx::testing::Reaper reaper_;
  dwx::testing::TempDir root_;
  int count_;
  std::string binkd_;
  std::string tag_ = "dwxlg" + std::to_string(::getpid());
  std::string hub_;
  std::map<int, Bbs> bbs_;
};

// One run; false when a bound is not met.
bool RunLeague(int count, const std::string& binkd) {
  const auto start = Clock::now();
  Network net(count, binkd);
  if (!net.Start()) {
    std::printf("league network %d BBSes: a binkd did not start: NOT MET\n", count);
    return false;
  }
  Bbs &cut1 = net.bbses()[3], &cut2 = net.bbses()[count / 2 + 1];
  int round = 1, after_healing = 0;
  bool converged = false;
  for (; round <= kPartitionFrom + kPartitionRounds + kBoundRounds; ++round) {
    if (round == kPartitionFrom) {
      net.Cut(cut1, true);
      net.Cut(cut2, true);
    }
    if (round == kPartitionFrom + kPartitionRounds) {
      net.Cut(cut1, false);
      net.Cut(cut2, false);
    }
    // Saves stop once the two are healed, so the round that converges is seen.
    const auto round_start = Clock::now();
    net.Round(round, round < kPartitionFrom + kPartitionRounds);
    std::fprintf(stderr, "round %d: %.1fs, %d copies not the owner's\n", round,
                 std::chrono::duration<double>(Clock::now() - round_start).count(), net.Missing());
    if (round >= kPartitionFrom + kPartitionRounds) {
      ++after_healing;
      if (net.Converged()) {
        converged = true;
        break;
      }
    }
  }
  net.Keep();
  const long older = net.OlderApplied();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const bool met = converged && older == 0;
  std::printf(
      "league network %d BBSes: %s in %d rounds after healing (bound %d), %ld packets sent, %ld "
      "duplicates and older packets refused, %ld older applied, %.0fs: %s\n",
      count, converged ? "converged" : "NOT converged", after_healing, kBoundRounds,
      net.PacketsSent(), net.Refused(), older, seconds, met ? "met" : "NOT MET");
  std::fflush(stdout);
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {20, 50};
  if (argc > 1) sizes = {std::atoi(argv[1])};
  const std::string binkd = Find({"/usr/sbin/binkd", "/usr/bin/binkd"});
  if (::geteuid() != 0 || binkd.empty() || Find({"/usr/sbin/nft"}).empty() ||
      Find({"/usr/bin/vde_switch"}).empty() || Find({"/usr/bin/wirefilter"}).empty()) {
    std::printf("league network: needs root, binkd, nft, vde_switch and wirefilter: NOT MET\n");
    return 1;
  }
  ::signal(SIGPIPE, SIG_IGN);
  bool ok = true;
  for (int count : sizes) {
    try {
      ok = RunLeague(count, binkd) && ok;
    } catch (const std::exception& e) {
      std::printf("league network %d BBSes: %s: NOT MET\n", count, e.what());
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
