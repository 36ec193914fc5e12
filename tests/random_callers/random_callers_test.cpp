// Random callers: thousands of random sessions of the creator, the door (with the creator and the
// trading post started from it) and the editor, each against a character file full of other
// callers' records. After every session: the program ended by itself or at the end of the input,
// the file is whole records, other callers' records are byte for byte as they were, and a record
// the creator saved keeps the creator's rules.
//
// DWX_FUZZ_SEED=<n> replays a run; DWX_FUZZ_SESSIONS=<n> sets the sessions per program;
// DWX_FUZZ_ONLY=<i> (with the seed) replays session i alone.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "creator/creator.h"
#include "door/door.h"
#include "editor/editor.h"
#include "outside/barter/barter.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "platform/exec.h"
#include "platform/exit.h"
#include "platform/line.h"
#include "platform/screen.h"
#include "platform/telnet.h"
#include "testing/fake_launcher.h"
#include "testing/manual_clock.h"
#include "testing/memory_ends.h"
#include "testing/memory_screen.h"
#include "tests/random_callers/game_files.h"
#include "tests/random_callers/random_input.h"

namespace dwx::random_callers {
namespace {

#if defined(__SANITIZE_ADDRESS__)  // GCC
#define DWX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)  // clang
#define DWX_SANITIZED 1
#endif
#endif
#ifdef DWX_SANITIZED
constexpr int kSlowdown = 2;  // the sanitizers make every session several times slower
#else
constexpr int kSlowdown = 1;
#endif

// A session that takes longer than this has hung.
constexpr unsigned kHangSeconds = 30;
// A program that writes this much in one session is spinning.
constexpr size_t kOutputLimit = 64u << 20;

struct RunawayOutput {};

class BoundedSink : public ByteSink {
 public:
  void Write(const char* data, size_t size) override {
    if (out.size() + size > kOutputLimit) throw RunawayOutput{};
    out.append(data, size);
  }
  std::string out;
};

// One program run in-process on scripted keys, as testing::Session, with output that stops a
// spinning program. On telnet the keys are the client's wire bytes and the output goes through
// the telnet layer.
struct CallerSession {
  CallerSession(const std::filesystem::path& dir, const std::string& input,
                const std::vector<Silence>& silences, bool on_telnet = false)
      : telnet(on_telnet),
        line(telnet ? static_cast<ByteSource&>(telnet_in) : in,
             telnet ? static_cast<ByteSink&>(telnet_out) : out),
        ctx{line, clock, launcher, screen, dir} {
    in.SetClock(&clock);
    size_t at = 0;
    for (const Silence& s : silences) {
      in.Append(std::string_view(input).substr(at, s.after - at));
      in.AppendSilence(s.ms);
      at = s.after;
    }
    in.Append(std::string_view(input).substr(at));
    if (telnet) telnet_in.Offer();
  }
  testing::ScriptSource in;
  BoundedSink out;
  testing::StringSink answers;
  TelnetSource telnet_in{in, answers};
  TelnetSink telnet_out{out};
  bool telnet;
  Line line;
  testing::ManualClock clock{12 * 3600 * 1000};
  testing::FakeLauncher launcher;
  testing::MemoryScreen screen;
  Context ctx;

  // What the caller saw: on telnet, the wire with each doubled 0xFF taken back to one; a 0xFF
  // that went out alone is told in wire_fault.
  const std::string& Output() {
    line.Flush();
    if (!telnet) return out.out;
    seen.clear();
    for (size_t i = 0; i < out.out.size(); ++i) {
      seen += out.out[i];
      if (out.out[i] != '\xff') continue;
      if (i + 1 == out.out.size() || out.out[i + 1] != '\xff') {
        wire_fault = "a lone 0xFF at output byte " + std::to_string(i);
      }
      ++i;
    }
    return seen;
  }
  std::string seen, wire_fault;
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool Contains(const std::string& out, std::string_view text) {
  return out.find(text) != std::string::npos;
}

// The caller's screen: every line ends with CR LF and every colour code is 0x03 and a digit.
// (The caller's own texts hold neither byte; line entry never takes them.)
std::string BrokenOutput(const std::string& out) {
  for (size_t i = out.find('\n'); i != std::string::npos; i = out.find('\n', i + 1)) {
    if (i == 0 || out[i - 1] != '\r') {
      return "a line ends without CR at output byte " + std::to_string(i) + ": ..." +
             Printable(out.substr(i < 60 ? 0 : i - 60, 61));
    }
  }
  for (size_t i = out.find('\x03'); i != std::string::npos; i = out.find('\x03', i + 1)) {
    if (i + 1 == out.size() || out[i + 1] < '0' || out[i + 1] > '9') {
      return "a colour code without its digit at output byte " + std::to_string(i);
    }
  }
  return {};
}

// What an idle caller is told last.
constexpr std::string_view kIdleGoodbye = "Idle too long.";

// ---- The run: seed, size, hang guard, report ----

uint64_t RunSeed() {
  if (const char* env = std::getenv("DWX_FUZZ_SEED")) return std::strtoull(env, nullptr, 10);
  return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

int SessionCount(int normal) {
  if (const char* env = std::getenv("DWX_FUZZ_SESSIONS")) return std::atoi(env);
  return normal / kSlowdown;
}

// Written by the alarm when a session hangs; filled in before each session.
char g_hang_report[8192];

void ReportHang(int) {
  const ssize_t ignored = write(2, g_hang_report, std::strlen(g_hang_report));
  (void)ignored;
  _exit(3);
}

// Each program's sessions are split into this many tests, which ctest runs side by side.
constexpr int kShards = 8;

class FuzzRun {
 public:
  // Runs the shard-th of kShards equal slices of the sessions.
  FuzzRun(const char* program, int program_number, int normal_sessions, int shard)
      : program_(program),
        number_(program_number),
        seed_(RunSeed()),
        sessions_(SessionCount(normal_sessions)),
        first_(sessions_ * shard / kShards),
        end_(sessions_ * (shard + 1) / kShards) {
    std::printf(
        "[random callers] %s: seed %llu, sessions %d to %d of %d (DWX_FUZZ_SEED=%llu replays)\n",
        program_, static_cast<unsigned long long>(seed_), first_, end_ - 1, sessions_,
        static_cast<unsigned long long>(seed_));
    std::fflush(stdout);
    struct sigaction on_alarm {};
    on_alarm.sa_handler = ReportHang;
    sigaction(SIGALRM, &on_alarm, nullptr);
  }
  ~FuzzRun() {
    alarm(0);
    std::printf(
        "[random callers] %s: %d sessions, %d ended by the program, %d at the end of the "
        "input, %d idle callers sent back, %d with a record written, %zu keys typed\n",
        program_, end() - first(), ended_by_program, ended_by_input, idle_ends, wrote_record,
        keys_typed);
  }

  // The sessions to run: the slice, or the one DWX_FUZZ_ONLY names when it is in the slice.
  int first() const { return only_ >= 0 ? (InSlice(only_) ? only_ : 0) : first_; }
  int end() const { return only_ >= 0 ? (InSlice(only_) ? only_ + 1 : 0) : end_; }
  Rng SessionRng(int index) const { return Rng(SessionSeed(seed_, number_, index)); }

  // Before a session: arm the hang guard with what the report must say.
  void Begin(int index, const std::string& input, const std::vector<Silence>& silences) {
    index_ = index;
    input_ = &input;
    silences_ = &silences;
    std::snprintf(
        g_hang_report, sizeof g_hang_report,
        "\n[random callers] %s session %d hung (seed %llu)\n  silences: %s\n  input: %s\n",
        program_, index, static_cast<unsigned long long>(seed_), Describe(silences).c_str(),
        Printable(input, 6000).c_str());
    alarm(kHangSeconds);
  }
  void End(size_t unread) {
    alarm(0);
    keys_typed += input_->size() - unread;
  }

  // The failure report: the seed to replay and the session's keys.
  std::string Failure(const std::string& what) const {
    return std::string(program_) + " session " + std::to_string(index_) + ": " + what +
           "\n  replay: DWX_FUZZ_SEED=" + std::to_string(seed_) +
           " DWX_FUZZ_ONLY=" + std::to_string(index_) + " random_callers_tests --gtest_filter='" +
           ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "'" +
           "\n  silences: " + Describe(*silences_) + "\n  input: " + Printable(*input_);
  }

  // How a session ended: an idle caller counts as ended by the program.
  void Count(int code, size_t unread, const std::string& out) {
    if (code == kExitHangup && unread == 0) {
      ++ended_by_input;
    } else {
      ++ended_by_program;
    }
    if (Contains(out, kIdleGoodbye)) ++idle_ends;
  }

  int ended_by_program = 0, ended_by_input = 0, idle_ends = 0, wrote_record = 0;
  size_t keys_typed = 0;

 private:
  const char* program_;
  int number_;
  uint64_t seed_;
  int sessions_;
  int first_, end_;
  bool InSlice(int index) const { return index >= first_ && index < end_; }
  int only_ = std::getenv("DWX_FUZZ_ONLY") ? std::atoi(std::getenv("DWX_FUZZ_ONLY")) : -1;
  int index_ = 0;
  const std::string* input_ = nullptr;
  const std::vector<Silence>* silences_ = nullptr;
};

// How a run may end: normally, at the end of the input, or by Ctrl-C.
bool AllowedExit(int code) {
  return code == kExitNormal || code == kExitHangup || code == kExitBreak;
}

// ---- The caller's character file, for the creator and the door ----

struct CallerFile {
  Records records;
  bool missing = false;
  int16_t caller = 0;
  int caller_index = -1;  // -1: the caller has no record yet
  int generation_total = 40;
};

// Other callers' numbers: some with a zero low byte, some at the end of the range.
int16_t OtherUser(Rng& rng, int i) {
  switch (rng.Below(4)) {
    case 0:
      return static_cast<int16_t>(256 * (4 + 10 * i + rng.Below(10)));
    case 1:
      return static_cast<int16_t>(32767 - i);
    default:
      return static_cast<int16_t>(1000 + 10 * i + rng.Below(10));
  }
}

CallerFile MakeCallerFile(Rng& rng) {
  CallerFile f;
  f.caller = static_cast<int16_t>(rng.Between(1, 999));
  f.missing = rng.Chance(8);
  if (f.missing) return f;
  const int others = rng.Between(0, 6);
  for (int i = 0; i < others; ++i) {
    f.records.push_back(rng.Chance(25) ? FreeSlotBytes(rng)
                                       : OtherCallerBytes(rng, OtherUser(rng, i)));
  }
  if (rng.Chance(50)) {
    const CharacterRecord own = RuleAbidingCharacter(rng, f.caller);
    f.caller_index = rng.Between(0, static_cast<int>(f.records.size()));
    f.records.insert(f.records.begin() + f.caller_index, RecordBytesOf(own));
    f.generation_total = GenerationTotal(own);
  }
  return f;
}

// The caller's name in the BBS: sometimes longer than the record keeps, sometimes with bytes
// beyond ASCII.
std::string BbsName(Rng& rng) {
  std::string name;
  const int n = rng.Chance(20) ? rng.Between(31, 80) : rng.Between(0, 30);
  for (int i = 0; i < n; ++i) {
    name.push_back(
        static_cast<char>(rng.Chance(5) ? rng.Between(128, 255) : rng.Between(' ', '~')));
  }
  return name;
}

// The file after a session of a caller: only the caller's own record (or, for a new caller,
// the first free slot or one record added at the end) may differ, and only when written; it
// must then be the caller's and keep the creator's rules. Empty when all holds.
std::string CheckCallerFile(const CallerFile& before, const std::string& after_bytes,
                            bool written) {
  if (after_bytes.size() % kRecordSize != 0) {
    return "the file has " + std::to_string(after_bytes.size()) + " bytes, not whole records";
  }
  const Records after = SplitRecords(after_bytes);
  const size_t n = before.records.size();
  size_t slot = n;
  if (before.caller_index >= 0) {
    slot = static_cast<size_t>(before.caller_index);
  } else {
    for (size_t i = 0; i < n; ++i) {
      if (UserNumberOf(before.records[i]) == 0) {
        slot = i;
        break;
      }
    }
  }
  const bool may_add = before.caller_index < 0 && slot == n;
  if (after.size() != n && !(may_add && after.size() == n + 1)) {
    return "the file has " + std::to_string(after.size()) + " records, had " + std::to_string(n);
  }
  for (size_t i = 0; i < n; ++i) {
    if (i != slot && after[i] != before.records[i]) {
      return "record " + std::to_string(i) + " (user " +
             std::to_string(UserNumberOf(before.records[i])) + ") changed";
    }
  }
  const bool changed = after.size() > n || (slot < n && after[slot] != before.records[slot]);
  if (changed && !written) return "record " + std::to_string(slot) + " changed without a save";
  if (changed) {
    const CharacterRecord rec = DecodeBytes(after[slot]);
    if (rec.UserNumber != before.caller) {
      return "record " + std::to_string(slot) + " holds user " + std::to_string(rec.UserNumber) +
             ", not the caller " + std::to_string(before.caller);
    }
    const std::string broken = BrokenCreatorRule(rec, before.generation_total);
    if (!broken.empty()) return "the caller's record breaks a rule: " + broken;
  }
  return {};
}

// ---- The tests ----

class RandomCallers : public ::testing::TestWithParam<int> {};

// The caller programs' sessions: the creator alone, or the door, which starts the creator and
// the trading post on the same line (on telnet, the line sees the keys through the telnet layer).
enum class CallerProgram { kCreator, kDoor };

void CallerSessions(FuzzRun& run, CallerProgram program, bool telnet = false) {
  const bool door = program == CallerProgram::kDoor;
  RandomGame game;
  for (int i = run.first(); i < run.end(); ++i) {
    Rng rng = run.SessionRng(i);
    const CallerFile before = MakeCallerFile(rng);
    game.WriteConfig(rng.Chance(30) ? 0 : 1);
    game.WriteChain(before.caller, BbsName(rng));
    game.WriteCharacterFile(before.records, before.missing);
    if (door) {
      game.SetProgramPresent("CHARGEN.EXE", !rng.Chance(3));
      game.SetProgramPresent("BARTER.EXE", !rng.Chance(3));
    }
    std::string input = door ? DoorSession(rng) : CreatorSession(rng);
    std::vector<Silence> silences = PlaceSilences(rng, input.size());
    if (telnet) input = TelnetWire(rng, input, silences);

    run.Begin(i, input, silences);
    int code = -1;
    std::vector<int> child_codes;
    std::string out;
    size_t unread = 0;
    try {
      CallerSession s(game.path(), input, silences, telnet);
      if (door) {
        // The programs the door starts run on the same line, as a started program shares the
        // caller's line with the door.
        s.launcher = testing::FakeLauncher(
            [&](const std::filesystem::path& cwd, std::string_view started, std::string_view) {
              Context child{s.line, s.clock, s.launcher, s.screen, cwd};
              if (SameName(started, "chargen.exe"))
                child_codes.push_back(RunGuarded(child, RunChargen));
              if (SameName(started, "barter.exe"))
                child_codes.push_back(RunGuarded(child, RunBarter));
            });
      }
      code = RunGuarded(s.ctx, door ? RunDoor : RunChargen);
      out = s.Output();
      unread = s.in.Remaining();
      if (!s.wire_fault.empty()) FAIL() << run.Failure(s.wire_fault);
      if (telnet && s.answers.out.size() > 6 + 256 * 8 * 3) {
        FAIL() << run.Failure("the answers to the client's commands ran on");
      }
    } catch (const RunawayOutput&) {
      FAIL() << run.Failure("the program wrote more than " + std::to_string(kOutputLimit) +
                            " bytes");
    } catch (...) {
      FAIL() << run.Failure("an exception escaped the program");
    }
    run.End(unread);

    if (!AllowedExit(code)) FAIL() << run.Failure("exit code " + std::to_string(code));
    for (int child : child_codes) {
      if (!AllowedExit(child))
        FAIL() << run.Failure("a started program's exit code " + std::to_string(child));
    }
    if (!game.Exists("G1.DAT")) FAIL() << run.Failure("no character file after start-up");
    if (game.Exists("NUMBER.DAT")) FAIL() << run.Failure("NUMBER.DAT left behind");
    if (const std::string bad = BrokenOutput(out); !bad.empty()) FAIL() << run.Failure(bad);
    // A trade at the trading post saves the record too.
    const bool written =
        Contains(out, "Saving Record.....") ||
        (door && (Contains(out, "Weapon bought.") || Contains(out, "Equipment bought.") ||
                  Contains(out, "Sold for $")));
    const std::string broken = CheckCallerFile(before, game.ReadCharacterFile(), written);
    if (!broken.empty()) FAIL() << run.Failure(broken);
    run.Count(code, unread, out);
    if (written) run.wrote_record++;
  }
}

TEST_P(RandomCallers, CreatorSessionsKeepTheRulesAndOtherCallersRecords) {
  FuzzRun run("chargen", 1, 3000, GetParam());
  CallerSessions(run, CallerProgram::kCreator);
}

TEST_P(RandomCallers, DoorSessionsThroughCreatorAndTradingPostTouchOnlyTheCallersRecord) {
  FuzzRun run("dwxdoor", 2, 1200, GetParam());
  CallerSessions(run, CallerProgram::kDoor);
}

TEST_P(RandomCallers, DoorSessionsOverTelnetTouchOnlyTheCallersRecord) {
  FuzzRun run("dwxdoor on telnet", 4, 400, GetParam());
  CallerSessions(run, CallerProgram::kDoor, /*telnet=*/true);
}

// The user numbers on the sheets the editor drew.
std::set<int> ShownUsers(const std::string& out) {
  static const std::string mark =
      "\x03"
      "3User Number:\x03"
      "2 ";
  std::set<int> users;
  for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
    users.insert(std::atoi(out.c_str() + at + mark.size()));
  }
  return users;
}

// The editor works on any record, but only ever on one it shows: a free slot is never written,
// a record keeps its user number unless deleted (0), and no record is added.
std::string CheckEditedFile(const Records& before, const std::string& after_bytes,
                            const std::string& node, const std::set<int>& shown) {
  const std::string file = "G" + node + ".DAT: ";
  if (after_bytes.size() % kRecordSize != 0) return file + "not whole records";
  const Records after = SplitRecords(after_bytes);
  if (after.size() != before.size()) {
    return file + std::to_string(after.size()) + " records, had " + std::to_string(before.size());
  }
  for (size_t i = 0; i < before.size(); ++i) {
    if (after[i] == before[i]) continue;
    const int16_t was = UserNumberOf(before[i]);
    const int16_t now = UserNumberOf(after[i]);
    if (was == 0) return file + "free slot " + std::to_string(i) + " was written";
    if (!shown.count(was)) {
      return file + "record " + std::to_string(i) + " of user " + std::to_string(was) +
             " changed but was never shown";
    }
    if (now != was && now != 0) {
      return file + "record " + std::to_string(i) + " of user " + std::to_string(was) +
             " now holds user " + std::to_string(now);
    }
  }
  return {};
}

Records EditorRecords(Rng& rng, int max_records, int first_user) {
  Records records;
  const int n = rng.Between(0, max_records);
  for (int i = 0; i < n; ++i) {
    records.push_back(rng.Chance(30) ? FreeSlotBytes(rng)
                                     : OtherCallerBytes(rng, static_cast<int16_t>(first_user + i)));
  }
  return records;
}

TEST_P(RandomCallers, EditorSessionsChangeOnlyTheRecordsTheyWorkOn) {
  RandomGame game;
  FuzzRun run("dwxedit", 3, 2500, GetParam());
  for (int i = run.first(); i < run.end(); ++i) {
    Rng rng = run.SessionRng(i);
    const Records node1 = EditorRecords(rng, 8, 100);
    const Records node2 = EditorRecords(rng, 4, 200);
    const bool node1_missing = rng.Chance(5);
    const bool node2_missing = rng.Chance(40);
    game.WriteConfig(rng.Chance(30) ? 0 : 1);
    game.WriteCharacterFile(node1, node1_missing, "1");
    game.WriteCharacterFile(node2, node2_missing, "2");
    const std::string input = EditorSession(rng, RandomGame::kPassword);
    const std::vector<Silence> silences = PlaceSilences(rng, input.size());

    run.Begin(i, input, silences);
    int code = -1;
    std::string out;
    size_t unread = 0;
    try {
      CallerSession s(game.path(), input, silences);
      code = RunGuarded(s.ctx, RunDwxedit);
      out = s.Output();
      unread = s.in.Remaining();
    } catch (const RunawayOutput&) {
      FAIL() << run.Failure("the program wrote more than " + std::to_string(kOutputLimit) +
                            " bytes");
    } catch (...) {
      FAIL() << run.Failure("an exception escaped the program");
    }
    run.End(unread);

    if (!AllowedExit(code)) FAIL() << run.Failure("exit code " + std::to_string(code));
    if (game.Exists("NUMBER.DAT")) FAIL() << run.Failure("NUMBER.DAT left behind");
    if (Contains(out, kIdleGoodbye))
      FAIL() << run.Failure("the sysop's editor ended an idle sysop");
    if (node1_missing && game.Exists("G1.DAT")) FAIL() << run.Failure("G1.DAT was created");
    if (node2_missing && game.Exists("G2.DAT")) FAIL() << run.Failure("G2.DAT was created");
    const std::set<int> shown = ShownUsers(out);
    std::string broken;
    if (!node1_missing) broken = CheckEditedFile(node1, game.ReadCharacterFile("1"), "1", shown);
    if (broken.empty() && !node2_missing) {
      broken = CheckEditedFile(node2, game.ReadCharacterFile("2"), "2", shown);
    }
    if (!broken.empty()) FAIL() << run.Failure(broken);
    run.Count(code, unread, out);
    if (game.ReadCharacterFile("1") != Joined(node1) ||
        (!node2_missing && game.ReadCharacterFile("2") != Joined(node2))) {
      run.wrote_record++;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shard, RandomCallers, ::testing::Range(0, kShards));

}  // namespace
}  // namespace dwx::random_callers
