// Files planted in and beside a character file, through the built programs as a BBS and a sysop
// run them: a journal or a save queue that is a second name of the character file or of another
// file, a character file linked to a text file. Every program refuses with the one line that
// says what the file is, nothing is written anywhere, and dwxcheck finds the same words.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/character.h"
#include "testing/child_process.h"
#include "testing/game_config.h"
#include "testing/run_program.h"
#include "testing/session.h"

namespace dwx {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RunProgramIn;
using testing::TempDir;
using testing::WriteFile;

const fs::path kBin = DWX_BIN_DIR;
constexpr int kRecords = 150;
constexpr int kCallers = 20;

std::string Record(int16_t user) {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, user, "RIDER " + std::to_string(user));
  rec.CharacterName = "Rider " + std::to_string(user);
  const RecordBytes b = EncodeCharacter(rec);
  return std::string(b.begin(), b.end());
}

// root/GAME with DWX.CFG and a G1.DAT of 150 records (users 1 to 150); each caller plays on a
// node directory of its own whose DWX.CFG names the game directory.
struct Game {
  TempDir root;
  fs::path dir = root / "GAME";
  fs::path file = dir / "G1.DAT";
  std::string records;

  Game() {
    fs::create_directory(dir);
    ConfigRecord cfg = testing::GameConfig();
    cfg.GmPassword = "SECRET";
    testing::WriteConfigFile(dir, cfg);
    for (int16_t user = 1; user <= kRecords; ++user) records += Record(user);
    WriteFile(file, records);
  }

  fs::path Node(int user) const {
    const fs::path node = root / ("node" + std::to_string(user));
    if (fs::exists(node)) return node;
    fs::create_directory(node);
    ConfigRecord cfg = testing::GameConfig();
    cfg.GamePath = "..\\GAME";
    testing::WriteConfigFile(node, cfg);
    WriteFile(node / "CHAIN.TXT",
              std::to_string(user) + "\r\nCALLER " + std::to_string(user) + "\r\n");
    return node;
  }

  testing::ProgramOutcome Run(const std::string& program, const std::vector<std::string>& args,
                              const fs::path& in, const std::string& input = {}) const {
    std::vector<std::string> argv = {(kBin / program).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgramIn(argv, in, input);
  }

  // New callers saving their characters at once, each in the creator on its own node: what each
  // was told.
  std::map<int, testing::ProgramOutcome> Burst(int first_user) const {
    std::vector<std::pair<int, testing::ChildProcess>> running;
    for (int user = first_user; user < first_user + kCallers; ++user) {
      testing::ChildProcess::Options options;
      options.dir = Node(user);
      options.group = testing::ChildProcess::Group::kSession;
      options.in = options.out = options.err = testing::Stdio::Pipe();
      testing::ChildProcess child({(kBin / "chargen").string()}, options);
      child.Write("nRider " + std::to_string(user) + "\rs");
      child.CloseInput();
      running.emplace_back(user, std::move(child));
    }
    std::map<int, testing::ProgramOutcome> told;
    for (auto& [user, child] : running) {
      testing::ProgramOutcome& o = told[user];
      if (child.ReadToEnd(&o.out, &o.err, 30000)) o.code = child.Wait();
    }
    return told;
  }

  std::string Log() const { return ReadFile(dir / "DWX.LOG"); }
};

// Whether text has the line that refuses the file named so (as the program spelled its path).
bool Refuses(const std::string& text, const std::string& name, const std::string& why) {
  const std::string end = "/" + name + ": " + why;
  for (size_t at = text.find("I/O error: cannot open "); at != std::string::npos;
       at = text.find("I/O error: cannot open ", at + 1)) {
    const size_t eol = text.find_first_of("\r\n", at);
    if (eol != std::string::npos && std::string_view(text).substr(at, eol - at).ends_with(end)) {
      return true;
    }
  }
  return false;
}

bool Saved(const std::string& out) {
  return out.find("Saving Record") != std::string::npos &&
         out.find("I/O error") == std::string::npos;
}

// The journal as a second name of the character file once wiped it: taken for a damaged journal,
// "discarded" and cut to 64 bytes by the bulletin, a caller who only came and went, the check's
// repair and the backup (which then replaced the night before's set with an empty one, saying it
// was complete); twenty callers were told "saved" while every record went. It holds no write of
// ours: the readers read on, and every save is refused.
TEST(PlantedStoreFiles, AJournalThatIsTheCharacterFilesSecondNameWipesNothing) {
  Game g;
  const fs::path set = g.root / "backup";
  ASSERT_EQ(g.Run("dwxbackup", {set.string()}, g.dir).code, 0);
  fs::create_hard_link(g.file, g.dir / "G1.JNL");

  const testing::ProgramOutcome bulletin = g.Run("dwxroster", {"--format", "asc"}, g.dir);
  EXPECT_EQ(bulletin.code, 0) << bulletin.err;
  EXPECT_NE(bulletin.out.find("Rider 150"), std::string::npos);

  const testing::ProgramOutcome caller = g.Run("dwxdoor", {}, g.Node(17), "5");
  EXPECT_EQ(caller.code, 0) << caller.out;

  const testing::ProgramOutcome backup = g.Run("dwxbackup", {set.string()}, g.dir);
  EXPECT_EQ(backup.code, 0) << backup.err;
  EXPECT_TRUE(ReadFile(set / "G1.DAT") == g.records) << "the set is not the file";

  for (const bool repair : {false, true}) {
    const testing::ProgramOutcome check =
        g.Run("dwxcheck",
              repair ? std::vector<std::string>{"--repair"} : std::vector<std::string>{}, g.dir);
    EXPECT_EQ(check.code, 1) << repair;
    EXPECT_EQ(check.out,
              "G1.DAT: it is a hard link (2 names), which a character file must not be.\r\n"
              "G1.JNL: it is a hard link (2 names), which a journal must not be.\r\n"
              "1 character file, 150 records: 2 findings.\r\n")
        << repair;
  }

  const std::string why = "it is a hard link (2 names), which a character file must not be";
  for (const auto& [user, told] : g.Burst(1000)) {
    EXPECT_EQ(told.code, 2) << user;
    EXPECT_FALSE(Saved(told.out)) << user << ": " << told.out;
    EXPECT_TRUE(Refuses(told.out, "G1.DAT", why)) << user << ": " << told.out;
  }

  EXPECT_TRUE(ReadFile(g.file) == g.records) << "the character file changed";
  // What the programs refused, the log says in the same words as the check.
  const std::string log = g.Log();
  EXPECT_TRUE(Refuses(log, "G1.DAT", why)) << log;
  EXPECT_NE(log.find("check: G1.DAT: " + why + "."), std::string::npos) << log;
}

// A journal that is a second name of a file the BBS's user can write (DWX.CFG here) was cut to
// 64 bytes by a caller who came and went.
TEST(PlantedStoreFiles, AJournalThatIsAnotherFilesSecondNameLeavesItAlone) {
  Game g;
  const std::string config = ReadFile(g.dir / "DWX.CFG");
  fs::create_hard_link(g.dir / "DWX.CFG", g.dir / "G1.JNL");
  const testing::ProgramOutcome caller = g.Run("dwxdoor", {}, g.Node(17), "5");
  EXPECT_EQ(caller.code, 0) << caller.out;
  const testing::ProgramOutcome creator = g.Run("chargen", {}, g.Node(2000), "nNew\rs");
  EXPECT_EQ(creator.code, 2);
  EXPECT_TRUE(
      Refuses(creator.out, "G1.JNL", "it is a hard link (2 names), which a journal must not be"))
      << creator.out;
  EXPECT_TRUE(ReadFile(g.dir / "DWX.CFG") == config) << "DWX.CFG changed";
  EXPECT_TRUE(ReadFile(g.file) == g.records) << "the character file changed";
}

// The save queue as a second name of the character file once had queue places written over 20
// of 150 records, savers failing with "cannot lock" and one told "saved" who was not in the
// file. As a second name of another file, the queue is not used: the callers save without it.
TEST(PlantedStoreFiles, ASaveQueueThatIsASecondNameIsNeverWrittenThrough) {
  {
    Game g;
    fs::create_hard_link(g.file, g.dir / "G1.SVQ");
    for (const auto& [user, told] : g.Burst(1000)) {
      EXPECT_EQ(told.code, 2) << user;
      EXPECT_TRUE(Refuses(told.out, "G1.DAT",
                          "it is a hard link (2 names), which a character file must not be"))
          << user << ": " << told.out;
    }
    EXPECT_TRUE(ReadFile(g.file) == g.records) << "the character file changed";
  }
  Game g;
  WriteFile(g.root / "USERS.LST", std::string(5000, 'u'));
  const std::string users = ReadFile(g.root / "USERS.LST");
  fs::create_hard_link(g.root / "USERS.LST", g.dir / "G1.SVQ");
  const std::map<int, testing::ProgramOutcome> told = g.Burst(1000);
  const std::string after = ReadFile(g.file);
  EXPECT_TRUE(after.substr(0, g.records.size()) == g.records) << "a record was written over";
  std::map<int, int> in_file;
  for (size_t at = g.records.size(); at + kRecordSize <= after.size(); at += kRecordSize) {
    RecordBytes b{};
    std::copy_n(after.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, b.begin());
    ++in_file[DecodeCharacter(b).UserNumber];
  }
  for (const auto& [user, outcome] : told) {
    EXPECT_EQ(outcome.code, 0) << user << ": " << outcome.out;
    EXPECT_TRUE(Saved(outcome.out)) << user << ": " << outcome.out;
    EXPECT_EQ(in_file[user], 1) << user;
  }
  EXPECT_EQ(after.size(), g.records.size() + kCallers * kRecordSize);
  EXPECT_TRUE(ReadFile(g.root / "USERS.LST") == users) << "the other file changed";
}

// A character file kept elsewhere through a link, pointed at a text file: the check's repair and
// the editor walking its node once cut the text to nothing as "a partial record", saying nothing
// of the link. Now each says what it is and leaves it.
TEST(PlantedStoreFiles, ACharacterFileLinkedToATextFileIsNeverCut) {
  Game g;
  ConfigRecord cfg = testing::GameConfig();
  cfg.GmPassword = "SECRET";
  cfg.NetworkNode = "9";
  testing::WriteConfigFile(g.dir, cfg);
  const std::string text(1092, 'n');
  WriteFile(g.root / "notes.txt", text);
  fs::create_symlink(g.root / "notes.txt", g.dir / "G9.DAT");
  const std::string why =
      "it is reached through a symbolic link, through which a character file is never cut";

  const testing::ProgramOutcome check = g.Run("dwxcheck", {"--repair"}, g.dir);
  EXPECT_EQ(check.code, 1);
  EXPECT_EQ(check.out, "G9.DAT: " + why +
                           ".\r\n"
                           "G9.DAT: ends in a partial record of 1092 bytes.\r\n"
                           "2 character files, 150 records: 2 findings.\r\n");
  const testing::ProgramOutcome editor = g.Run("dwxedit", {}, g.dir, "SECRET\r Q");
  EXPECT_EQ(editor.code, 2);
  EXPECT_TRUE(Refuses(editor.out, "G9.DAT", why)) << editor.out;
  EXPECT_TRUE(Refuses(g.Log(), "G9.DAT", why));
  EXPECT_TRUE(ReadFile(g.root / "notes.txt") == text) << "the text was cut";
  EXPECT_TRUE(ReadFile(g.file) == g.records);
}

}  // namespace
}  // namespace dwx
