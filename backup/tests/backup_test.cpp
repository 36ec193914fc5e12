// The backup and its restore: what goes into the set, a write left unfinished rolled back
// before the copy, the old set kept whole when a copy fails at any step, and a restore refused
// while a program of the game runs.

#include "backup/backup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/character.h"
#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "store/store.h"
#include "testing/child_process.h"
#include "testing/game_config.h"
#include "testing/manual_clock.h"
#include "testing/progress.h"
#include "testing/records.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The bytes of one record as they stand in a file. The name goes into several fields, so comparing
// whole files tells which state of a record they hold.
std::string Record(int16_t user, const std::string& name) {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, user, "HANDLE");
  rec.CharacterName = name;
  rec.Height = name + " tall";
  rec.SpecialItems[5] = name + " hat";
  const RecordBytes b = EncodeCharacter(rec);
  return std::string(b.begin(), b.end());
}

// A game directory with DWX.CFG, two records in G5.DAT and one in G7.DAT. Run does within the test
// what main does, and returns -1 for a refused command line.
struct Game {
  TempDir dir;
  Game() {
    testing::WriteConfigFile(dir.path(), testing::GameConfig("Dusty Gulch", "5"));
    WriteFile(dir / "G5.DAT", Record(1, "Jane") + Record(2, "Billy"));
    WriteFile(dir / "G7.DAT", Record(3, "Rose"));
  }
  int Run(const std::vector<std::string>& args) {
    auto parsed = ParseBackupOptions(args);
    if (std::holds_alternative<std::string>(parsed)) return -1;
    const BackupOptions options = std::get<BackupOptions>(parsed);
    testing::ManualClock clock;
    // The log is kept in the game directory, which is why DWX.LOG turns up among the names after a
    // restore into an empty one.
    EventLog log(clock, "dwxbackup", 1, dir.path());
    return RunSysopCommand(
        kBackupCommand, dir.path(), clock, log,
        [&](SysopRun& run) {
          return options.restore ? RunRestore(run, options.dir) : RunBackup(run, options.dir);
        },
        options.restore);
  }
};

// Sorted because a directory_iterator promises no order. Names with a leading dot are listed too,
// so a temporary left behind shows up.
std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Backup, CopiesTheConfigAndEveryCharacterFileWithWholeRecordsOnly) {
  Game game;
  // A partial record at the end of G7.DAT, a torn write in G5.DAT, stale temporaries in DIR.
  WriteFile(game.dir / "G7.DAT", ReadFile(game.dir / "G7.DAT") + "partial");
  // Read before the write is torn: this is the state the recovery has to bring back.
  const std::string before = ReadFile(game.dir / "G5.DAT");
  CharacterRecord torn = testing::RecordAt(game.dir / "G5.DAT", 1);
  torn.CharacterName = "Torn Billy";
  torn.SpecialItems[5] = "torn hat";
  ASSERT_TRUE(testing::TearRecordWrite(game.dir / "G5.DAT", 1, torn));
  std::filesystem::create_directory(game.dir / "set");
  WriteFile(game.dir / "set" / ".G5.DAT.999999999.0.tmp", "stale");
  // Matches neither G*.DAT nor DWX.CFG, so the cleanup of temporaries must pass it by.
  WriteFile(game.dir / "set" / "README", "mine");

  ASSERT_EQ(game.Run({"set"}), 0);
  EXPECT_EQ(Names(game.dir / "set"),
            (std::vector<std::string>{"DWX.CFG", "G5.DAT", "G7.DAT", "README"}));
  EXPECT_EQ(ReadFile(game.dir / "set" / "DWX.CFG"), ReadFile(game.dir / "DWX.CFG"));
  EXPECT_EQ(ReadFile(game.dir / "set" / "G5.DAT"), before) << "the torn write rolled back";
  // The game's own file is mended as well, since CopyCharacterFile recovers the source before it
  // reads.
  EXPECT_FALSE(JournalPending(game.dir / "G5.DAT"));
  // The size is one record and 7 bytes; the division by kRecordSize gives 1, and the 7 bytes of
  // "partial" stay out of the copy.
  EXPECT_EQ(ReadFile(game.dir / "set" / "G7.DAT"), Record(3, "Rose"));
  EXPECT_EQ(ReadFile(game.dir / "set" / "README"), "mine");
  struct stat st {};
  ASSERT_EQ(stat((game.dir / "set" / "DWX.CFG").c_str(), &st), 0);
  // 077 covers the bits of group and others: mode 0600 leaves 0, mode 0644 would leave 044.
  EXPECT_EQ(st.st_mode & 077, 0u) << "the GM password's copy is its owner's only";
}

TEST(Backup, AFailureAtAnyStepLeavesTheOldSetWhole) {
  Game game;
  ASSERT_EQ(game.Run({"set"}), 0);
  const std::string old5 = ReadFile(game.dir / "set" / "G5.DAT");
  const std::string old7 = ReadFile(game.dir / "set" / "G7.DAT");
  // New contents in both files, so that an old copy and a new one can be told apart below.
  WriteFile(game.dir / "G5.DAT", Record(1, "New Jane") + Record(2, "New Billy"));
  WriteFile(game.dir / "G7.DAT", Record(3, "New Rose"));
  bool succeeded = false;
  // Each round fails one operation further on. If a run had 40 of them, rounds 1 to 40 would fail
  // and round 41 would succeed and end the loop; 200 only keeps it finite.
  for (long k = 1; k < 200 && !succeeded; ++k) {
    file_faults::FailOperation(k);
    const int code = game.Run({"set"});
    // Cleared before the checks, so that a fault not reached in this run cannot strike later.
    file_faults::Reset();
    const std::string now5 = ReadFile(game.dir / "set" / "G5.DAT");
    const std::string now7 = ReadFile(game.dir / "set" / "G7.DAT");
    succeeded = code == 0;
    if (succeeded) {
      EXPECT_EQ(now5, ReadFile(game.dir / "G5.DAT")) << k;
      EXPECT_EQ(now7, ReadFile(game.dir / "G7.DAT")) << k;
    } else {
      EXPECT_EQ(code, kExitIoError) << k;
      // Renames are the last step: a failure among them may leave a file new, never a part.
      EXPECT_TRUE(now5 == old5 || now5 == ReadFile(game.dir / "G5.DAT")) << k;
      EXPECT_TRUE(now7 == old7 || now7 == ReadFile(game.dir / "G7.DAT")) << k;
      EXPECT_EQ(Names(game.dir / "set"), (std::vector<std::string>{"DWX.CFG", "G5.DAT", "G7.DAT"}))
          << "no temporary left, step " << k;
    }
  }
  // Without a round that got through, the loop would not have covered the steps up to the last
  // one.
  EXPECT_TRUE(succeeded);
}

TEST(Backup, RefusesTheGameDirectoryItself) {
  Game game;
  EXPECT_EQ(game.Run({"."}), kExitAttention);
  // The game directory holds a DWX.CFG, so this gets past the check for a set and is refused for
  // being the same directory.
  EXPECT_EQ(game.Run({"--restore", "."}), kExitAttention);
}

TEST(Restore, RefusedWhileAProgramOfTheGameRunsThenPutsTheSetBack) {
  Game game;
  ASSERT_EQ(game.Run({"set"}), 0);
  WriteFile(game.dir / "G5.DAT", Record(1, "Changed"));
  WriteFile(game.dir / "G5.JNL", "a journal of the file replaced");
  TempDir bin;
  std::filesystem::copy_file("/bin/sleep", bin / "dwxdoor");
  {
    // A door on a node, waiting in the game directory; killed when it goes.
    testing::ChildProcess::Options in_game;
    in_game.program = bin / "dwxdoor";
    in_game.dir = game.dir.path();
    testing::ChildProcess door({"dwxdoor", "60"}, in_game);
    // Some program elsewhere with a character file open; it says so on its standard output.
    testing::ChildProcess::Options telling;
    telling.out = testing::Stdio::Pipe();
    testing::ChildProcess holder(
        [&] {
          if (open((game.dir / "G7.DAT").c_str(), O_RDONLY) < 0) return 1;
          if (chdir("/") != 0 || write(1, "open", 4) != 4) return 1;
          pause();
          return 0;
        },
        telling);
    std::string told;
    ASSERT_TRUE(testing::ChildProcess::ReadSome(holder.out(), told, testing::kPatienceMs));
    for (int waited = 0;
         waited < testing::kPatienceMs && testing::ProcessName(door.pid()) != "dwxdoor";
         waited += 10) {
      usleep(10 * 1000);  // until the door runs as itself
    }
    EXPECT_EQ(game.Run({"--restore", "set"}), kExitAttention);
    door.Stop();
    EXPECT_EQ(game.Run({"--restore", "set"}), kExitAttention) << "the open file";
  }
  EXPECT_EQ(ReadFile(game.dir / "G5.DAT"), Record(1, "Changed"));
  EXPECT_EQ(game.Run({"--restore", "set"}), 0);
  EXPECT_EQ(ReadFile(game.dir / "G5.DAT"), Record(1, "Jane") + Record(2, "Billy"));
  EXPECT_FALSE(std::filesystem::exists(game.dir / "G5.JNL"));

  // Into a new game directory, without DWX.CFG yet.
  TempDir fresh;
  std::filesystem::remove(game.dir / "DWX.CFG");
  std::filesystem::rename(game.dir / "set", fresh / "set");
  std::filesystem::remove_all(game.dir.path());
  std::filesystem::create_directory(game.dir.path());
  EXPECT_EQ(game.Run({"--restore", (fresh / "set").string()}), 0);
  EXPECT_EQ(Names(game.dir.path()),
            (std::vector<std::string>{"DWX.CFG", "DWX.LOG", "G5.DAT", "G7.DAT"}));
  struct stat st {};
  ASSERT_EQ(stat((game.dir / "DWX.CFG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(game.Run({"--restore", game.dir.path().string() + "/nothing"}), kExitAttention);
}

TEST(BackupCommand, RefusesAnythingButOneDirectory) {
  // In turn: no argument, an empty name, an unknown option, two directories, and --restore without
  // a directory.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {""}, {"--bogus", "x"}, {"a", "b"}, {"--restore"}}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(ParseBackupOptions(args))) << args.size();
  }
  const auto restore = ParseBackupOptions({"--restore", "set"});
  ASSERT_TRUE(std::holds_alternative<BackupOptions>(restore));
  EXPECT_TRUE(std::get<BackupOptions>(restore).restore);
}

}  // namespace
}  // namespace dwx
