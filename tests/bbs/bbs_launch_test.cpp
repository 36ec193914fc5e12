// The door as each Linux BBS runs it: a caller creates, saves and views a character; another
// hangs up in the middle of typing a name in the creator.

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <string>

#include "tests/bbs/bbs_fixture.h"

namespace dwx::bbs_test {
namespace {

using hangup_test::ChildrenOf;

// Menu 1, the creator: a name, an age, a strength; save. Menu 3: the three sheet pages. Menu 5.
// Returns the door's exit code; output holds everything the caller saw.
int CreateSaveAndView(SpawnedProgram& door, const std::string& name) {
  if (!door.ReadUntil("Choice> ")) return -10;
  door.Type("1");
  if (!door.ReadUntil("Choice> ")) return -11;  // the creator's menu
  door.Type("n" + name + "\ra30\rcs5\rqs");
  if (!door.ReadUntil("Saving Record.....")) return -12;
  if (!door.ReadUntil("Choice> ")) return -13;  // the door's menu again
  door.Type("3");
  for (const char* pause : {"[Pause]", "[Pause]", "[PAUSE]"}) {
    if (!door.ReadUntil(pause)) return -14;
    door.Type(" ");
  }
  if (!door.ReadUntil("Choice> ")) return -17;
  door.Type("5");
  return door.WaitForEnd(10000);
}

void PlaysOn(Bbs bbs, Token second_token) {
  testing::TempDir root;
  const auto game = root / "game";
  std::filesystem::create_directory(game);
  WriteGameDir(game);

  const Caller first{12, "SLIM JIM", 3600, true, 1};
  {
    auto door = StartDoor(bbs, game, WriteNode(bbs, root / "node1", first, Token::File));
    EXPECT_EQ(CreateSaveAndView(*door, "Dusty Rhodes"), 0) << door->output;
    const std::string& out = door->output;
    EXPECT_NE(out.find("Dusty Rhodes"), std::string::npos);
    EXPECT_NE(out.find("SLIM JIM"), std::string::npos);
    if (bbs == Bbs::Synchronet) {
      EXPECT_NE(out.find('\x03'), std::string::npos) << "Synchronet turns the codes into colours";
      // It passes a clear screen on bare: the door homes the cursor, so screens start at the top.
      EXPECT_NE(out.find("\x1b[2J\x1b[H"), std::string::npos);
    } else {
      EXPECT_EQ(out.find('\x03'), std::string::npos) << "this BBS passes colour codes on raw";
      EXPECT_NE(out.find("\x1b[0;36;40;1m"), std::string::npos) << "colour 1, light cyan";
    }
  }
  const auto records = Records(game / "G1.DAT");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].UserNumber, 12);
  EXPECT_EQ(records[0].UserName, "SLIM JIM");
  EXPECT_EQ(records[0].CharacterName, "Dusty Rhodes");
  EXPECT_EQ(records[0].Strength, 5);
  const std::string saved = testing::ReadFile(game / "G1.DAT");

  // Another caller, on another node, hangs up while typing a name in the creator.
  const Caller second{40, "HALF PINT", 3600, true, 2};
  auto door = StartDoor(bbs, game, WriteNode(bbs, root / "node2", second, second_token));
  ASSERT_TRUE(door->ReadUntil("Choice> "));
  door->Type("1");
  ASSERT_TRUE(door->ReadUntil("Choice> "));
  door->Type("nHal");
  ASSERT_TRUE(door->ReadUntil("Hal"));
  const std::vector<pid_t> creator = ChildrenOf(door->pid());
  ASSERT_EQ(creator.size(), 1u);
  EXPECT_EQ(HangUp(bbs, *door), 1) << "ended at once, as after a hang-up";
  EXPECT_EQ(kill(creator[0], 0), -1) << "the creator is gone too";
  EXPECT_EQ(errno, ESRCH);
  EXPECT_EQ(testing::ReadFile(game / "G1.DAT"), saved);
}

TEST(BbsLaunch, Wwiv5ChainTxtAndDoor32Sys) { PlaysOn(Bbs::Wwiv, Token::OtherFile); }
TEST(BbsLaunch, WwivNodeTempDirectory) { PlaysOn(Bbs::Wwiv, Token::Directory); }
TEST(BbsLaunch, Synchronet) { PlaysOn(Bbs::Synchronet, Token::File); }
TEST(BbsLaunch, Mystic) { PlaysOn(Bbs::Mystic, Token::Directory); }
TEST(BbsLaunch, EnigmaDoor32SysAndDoorSys) { PlaysOn(Bbs::Enigma, Token::OtherFile); }
TEST(BbsLaunch, EnigmaDropFileDirectory) { PlaysOn(Bbs::Enigma, Token::Directory); }

// A BBS whose pump stops reading the moment the door has exited, and drops what is still on its
// way (WWIV's STDIO chain on its pseudo-terminal; Synchronet's pipes the same way): the door's
// goodbye still arrives whole, since the door waits for its output to be taken before it ends.
TEST(BbsLaunch, TheGoodbyeReachesAPumpThatStopsWhenTheDoorExits) {
  for (Bbs bbs : {Bbs::Wwiv, Bbs::Synchronet}) {
    SCOPED_TRACE(bbs == Bbs::Wwiv ? "WWIV" : "Synchronet");
    testing::TempDir root;
    const auto game = root / "game";
    std::filesystem::create_directory(game);
    WriteGameDir(game);
    auto door = StartDoor(bbs, game, WriteNode(bbs, root / "node1", Caller{}, Token::File));
    ASSERT_TRUE(door->ReadUntil("Choice> "));
    door->Type("5");
    EXPECT_EQ(door->PumpUntilExit(20000), 0);
    EXPECT_NE(door->output.find("Please Wait.....loading Tumbleweed BBS"), std::string::npos)
        << door->output;
  }
  // A BBS that reads nothing more never keeps the node: the wait has its bound.
  testing::TempDir root;
  const auto game = root / "game";
  std::filesystem::create_directory(game);
  WriteGameDir(game);
  auto door = StartDoor(Bbs::Synchronet, game,
                        WriteNode(Bbs::Synchronet, root / "n", Caller{}, Token::File));
  ASSERT_TRUE(door->ReadUntil("Choice> "));
  door->Type("5");
  EXPECT_EQ(door->WaitWithoutReading(20000), 0);
}

// ENiGMA½ converts the door's output for each caller but passes on what callers type as it is:
// one caller on a UTF-8 terminal, one on a code page 437 terminal, the same door entry. Each
// name is saved in code page 437 and echoed so, for ENiGMA½ to convert; with --input cp437 the
// typed bytes are kept as they came.
TEST(BbsLaunch, EnigmaCallersTypingUtf8OrCp437AreBothReadRight) {
  testing::TempDir root;
  const auto game = root / "game";
  std::filesystem::create_directory(game);
  WriteGameDir(game);
  const struct {
    int user;
    std::string typed;
    std::vector<std::string> options;
    std::string saved;
  } callers[] = {
      {21,
       "Jos\u00e9 N\u00fa\u00f1ez",
       {},
       "Jos\x82 N\xa3\xa4"
       "ez"},
      {22, "Ren\x82 \x9b", {}, "Ren\x82 \x9b"},  // code page 437: é and ¢
      {23, "Zo\u00e9", {"--input", "cp437"}, "Zo\xc3\xa9"},
  };
  for (const auto& c : callers) {
    SCOPED_TRACE(c.user);
    auto args = WriteNode(Bbs::Enigma, root / ("node" + std::to_string(c.user)),
                          Caller{c.user, "RIDER", 3600, true, 1}, Token::File);
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto door = StartDoor(Bbs::Enigma, game, args);
    ASSERT_TRUE(door->ReadUntil("Choice> "));
    door->Type("1");
    ASSERT_TRUE(door->ReadUntil("Choice> "));
    door->Type("n" + c.typed + "\r");
    ASSERT_TRUE(door->ReadUntil(c.saved)) << door->output;  // the echo, in code page 437
    door->Type("s");
    ASSERT_TRUE(door->ReadUntil("Choice> ")) << door->output;
    door->Type("5");
    EXPECT_EQ(door->WaitForEnd(10000), 0) << door->output;
  }
  const auto records = Records(game / "G1.DAT");
  ASSERT_EQ(records.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(records[i].CharacterName, callers[i].saved) << i;
}

}  // namespace
}  // namespace dwx::bbs_test
