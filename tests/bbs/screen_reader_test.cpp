// A caller with a screen reader: the door, the creator and the trading post it starts all write
// plain text.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/character.h"
#include "testing/child_process.h"
#include "testing/run_program.h"
#include "tests/bbs/bbs_fixture.h"

namespace dwx::bbs_test {
namespace {

// True when text holds a UTF-8 character of the box drawing, block or shape ranges (U+2500..25FF).
bool HoldsBoxCharacters(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '\xe2' && (text[i + 1] == '\x94' || text[i + 1] == '\x95' ||
                              text[i + 1] == '\x96' || text[i + 1] == '\x97'))
      return true;
  }
  return false;
}

// What espeak-ng makes of text: its phonemes, one line a clause; empty without espeak-ng.
std::string Phonemes(const std::filesystem::path& dir, const std::string& text) {
  const std::filesystem::path espeak = testing::FindOnPath("espeak-ng");
  if (espeak.empty()) return {};
  testing::WriteFile(dir / "speech.txt", text);
  return testing::RunProgramIn({espeak.string(), "-q", "-x", "-f", (dir / "speech.txt").string()},
                               dir)
      .out;
}

TEST(ScreenReader, TheDoorAndTheProgramsItStartsWritePlainText) {
  testing::TempDir root;
  const auto game = root / "game";
  std::filesystem::create_directory(game);
  WriteGameDir(game);
  // A name with a bell and a clear screen in it, as another program or a peer may leave one.
  CharacterRecord rec;
  MakeDefaultCharacter(rec, 9, "READER");
  rec.CharacterName = "Ring\a\a\x1b[2Jo";
  const RecordBytes bytes = EncodeCharacter(rec);
  testing::WriteFile(game / "G1.DAT", std::string(bytes.begin(), bytes.end()));
  testing::WriteFile(game / "dwx1.txt", "\xc9\xcd\xbb Boxed caf\x82\r\n");  // code page 437
  auto args =
      WriteNode(Bbs::Mystic, root / "node1", Caller{9, "READER", 3600, true, 1}, Token::Directory);
  args.insert(args.end(), {"--screen-reader", "--charset", "utf8"});
  SpawnedProgram door(std::filesystem::path(DWX_BIN_DIR) / "dwxdoor", game,
                      SpawnedProgram::Input::Pipe, args);
  ASSERT_TRUE(door.ReadUntil("Choice> "));
  door.Type("3   ");  // the sheet's three pages
  ASSERT_TRUE(door.ReadUntil("Choice> "));
  door.Type("4");
  ASSERT_TRUE(door.ReadUntil("Choice> "));
  door.Type("1\r");
  ASSERT_TRUE(door.ReadUntil("[PAUSE]"));
  door.Type(" 13\r");
  ASSERT_TRUE(door.ReadUntil("Choice> "));
  door.Type("1");  // the creator
  ASSERT_TRUE(door.ReadUntil("Q, Quit and abort\r\nChoice> ")) << door.output;
  door.Type("bq\rs");  // the skill list, then save
  ASSERT_TRUE(door.ReadUntil("5: Quit Back")) << door.output;
  door.Type("2");  // the trading post
  ASSERT_TRUE(door.ReadUntil("to spend.")) << door.output;
  door.Type("L");
  ASSERT_TRUE(door.ReadUntil("5: Quit Back")) << door.output;
  door.Type("5");
  ASSERT_EQ(door.WaitForEnd(10000), 0) << door.output;

  const std::string& out = door.output;
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  EXPECT_EQ(out.find('\x03'), std::string::npos) << out;
  EXPECT_FALSE(HoldsBoxCharacters(out)) << out;
  // Words stay, in UTF-8; a box line is dashes.
  EXPECT_NE(out.find(" -  Boxed caf\u00e9\r\n"), std::string::npos) << out;
  // The skills page's columns, placed by cursor positions on the screen, stay apart.
  EXPECT_NE(out.find("Skills:                     Skill Bonus:"), std::string::npos) << out;
  // Each clear screen is a blank line: the creator's skill list follows the key that asked.
  EXPECT_NE(out.find("Choice> B\r\n\r\n 1: Agriculture"), std::string::npos) << out;
  EXPECT_NE(out.find("Create a Character\r\n\r\nTumbleweed BBS"), std::string::npos) << out;
  // No control character of the record reaches the caller.
  EXPECT_NE(out.find("Character Name: Ring[2Jo\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find('\a'), std::string::npos) << out;
  // A menu key and its word are both spoken.
  const std::string menu = "C, Create stats  N, Rename Character B, Buy/sell Skills A, Age\r\n";
  EXPECT_NE(out.find(menu), std::string::npos) << out;
  EXPECT_NE(out.find("Buy W, Weapons   Buy E, Equipment   S, Sell an item"), std::string::npos)
      << out;
  // The trading post's dotted frame is left out; its title stays.
  EXPECT_EQ(out.find(".........."), std::string::npos) << out;
  EXPECT_NE(out.find(":        Dustwhistler Trading Post         :"), std::string::npos) << out;
  // Heard aloud: the words Create, Rename and Age, each after its key.
  const std::string heard = Phonemes(root.path(), menu);
  if (heard.empty()) GTEST_SKIP() << "espeak-ng is missing: scripts/install-deps.sh installs it";
  for (const char* word : {"Create", "Rename", "Age"}) {
    std::string alone = Phonemes(root.path(), word);
    while (!alone.empty() && (alone.back() == '\n' || alone.back() == ' ')) alone.pop_back();
    EXPECT_NE(heard.find(alone), std::string::npos) << word << " (" << alone << ") in " << heard;
  }
}

}  // namespace
}  // namespace dwx::bbs_test
