// Many nodes in one game directory, each with its own drop file; callers whose time runs out;
// command lines the door refuses.

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "common/wwiv.h"
#include "testing/child_process.h"
#include "tests/bbs/bbs_fixture.h"

namespace dwx::bbs_test {
namespace {

// Runs the built door programs as child processes and plays the callers by typing keys. Each test
// makes its own temporary root with a game directory from WriteGameDir, and hands the program a
// drop file, usually from WriteNode. Keys go out after ReadUntil has seen the prompt they answer,
// and WaitForEnd then yields the exit code. What counts is that code, the collected output and
// what is left in the game directory, above all the bytes of G1.DAT.
constexpr int kNodes = 24;
// Indexed with i % 4 below, so the number of entries and that divisor must change together; 24
// nodes give each kind six callers.
const Bbs kKinds[] = {Bbs::Wwiv, Bbs::Synchronet, Bbs::Mystic, Bbs::Enigma};

TEST(ManyNodes, TwentyFourCallersAtOnceEndWithTwentyFourRecords) {
  testing::TempDir root;
  const auto game = root / "game";
  std::filesystem::create_directory(game);
  WriteGameDir(game);
  std::vector<std::unique_ptr<SpawnedProgram>> doors;
  for (int i = 0; i < kNodes; ++i) {
    const Bbs bbs = kKinds[i % 4];
    const Caller c{100 + i, "RIDER " + std::to_string(i), 3600, true, i + 1};
    doors.push_back(StartDoor(
        bbs, game, WriteNode(bbs, root / ("node" + std::to_string(i + 1)), c, Token::File)));
  }
  // A caller thread that misses a prompt returns early and leaves its -99, which the check after
  // the joins reports by node. Each thread writes just its own element, so no lock is needed.
  std::vector<int> codes(kNodes, -99);
  std::vector<std::thread> callers;
  for (int i = 0; i < kNodes; ++i) {
    // The index is captured by value because the loop goes on changing its own; the rest is by
    // reference and outlives the threads, which are joined below.
    callers.emplace_back([&, i] {
      SpawnedProgram& door = *doors[static_cast<size_t>(i)];
      if (!door.ReadUntil("Choice> ", 20000)) return;
      door.Type("1");
      if (!door.ReadUntil("Choice> ", 20000)) return;
      // Every value follows from i, so a record mixed up between nodes shows. Caller 17 types the
      // name Horse 17, age 37 and strength 1 + 17 % 15 = 3.
      door.Type("nHorse " + std::to_string(i) + "\ra" + std::to_string(20 + i) + "\rcs" +
                std::to_string(1 + i % 15) + "\rqs");
      if (!door.ReadUntil("Choice> ", 20000)) return;
      door.Type("5");
      codes[static_cast<size_t>(i)] = door.WaitForEnd(20000);
    });
  }
  for (auto& t : callers) t.join();
  for (int i = 0; i < kNodes; ++i) EXPECT_EQ(codes[static_cast<size_t>(i)], 0) << "node " << i + 1;

  const auto records = Records(game / "G1.DAT");
  // The exact size rules out a lost record, an extra one and a partial one at the end; the set of
  // users below rules out one caller stored twice in place of another.
  EXPECT_EQ(testing::ReadFile(game / "G1.DAT").size(), kNodes * kRecordSize);
  std::set<int> users;
  for (const CharacterRecord& r : records) {
    // Undoes the 100 + i of the drop file: user 117 gives 17, from which the expected names, age
    // and strength are worked out again.
    const int i = r.UserNumber - 100;
    users.insert(r.UserNumber);
    EXPECT_EQ(r.UserName, "RIDER " + std::to_string(i));
    EXPECT_EQ(r.CharacterName, "Horse " + std::to_string(i));
    EXPECT_EQ(r.Age, 20 + i);
    EXPECT_EQ(r.Strength, 1 + i % 15);
  }
  EXPECT_EQ(users.size(), static_cast<size_t>(kNodes));
}

TEST(TimeLeftOnTheBbs, ACallerWhoseTimeRunsOutInTheCreatorIsWarnedAndEndedWithTheFileWhole) {
  testing::TempDir root;
  const auto game = root / "game";
  std::filesystem::create_directory(game);
  WriteGameDir(game);
  // A caller with a saved character and, on the next call, seconds left.
  {
    auto door =
        StartDoor(Bbs::Wwiv, game,
                  WriteNode(Bbs::Wwiv, root / "node1", Caller{7, "SHORT", 3600}, Token::File));
    ASSERT_TRUE(door->ReadUntil("Choice> "));
    door->Type("1");
    ASSERT_TRUE(door->ReadUntil("Choice> "));
    door->Type("nKid\rs");
    ASSERT_TRUE(door->ReadUntil("Choice> "));
    door->Type("5");
    ASSERT_EQ(door->WaitForEnd(10000), 0);
  }
  const std::string saved = testing::ReadFile(game / "G1.DAT");
  ASSERT_EQ(saved.size(), kRecordSize);

  // The same user and node directory as before, now with six seconds instead of 3600, which the
  // door is expected to announce as 1 minute.
  auto door = StartDoor(Bbs::Wwiv, game,
                        WriteNode(Bbs::Wwiv, root / "node1", Caller{7, "SHORT", 6}, Token::File));
  ASSERT_TRUE(door->ReadUntil("Choice> "));
  ASSERT_TRUE(door->ReadUntil("You have 1 minute left on the BBS."))
      << "warned at the first prompt";
  door->Type("1");
  ASSERT_TRUE(door->ReadUntil("Choice> "));
  door->Type("nSomebody Else\ra99\r");  // changed, never saved
  // The wait is longer than the six seconds left, so the program has to end through its own time
  // limit, without another key.
  const int code = door->WaitForEnd(15000);
  EXPECT_EQ(code, 3) << door->output;
  EXPECT_NE(door->output.find("Your time is up. Returning to BBS...."), std::string::npos);
  EXPECT_EQ(testing::ReadFile(game / "G1.DAT"), saved);
}

TEST(DoorCommandLine, RefusalsAreOneLineAndADistinctCodeWithNothingWritten) {
  testing::TempDir root;
  const auto game = root / "game";
  std::filesystem::create_directory(game);
  WriteGameDir(game);
  // The drop files lie in the root, beside the game directory, so they don't show up in the
  // listing checked at the end.
  testing::WriteFile(root / "DORINFO1.DEF", DorinfoDef(Caller{}));
  testing::WriteFile(root / "CHAIN.TXT", "GUEST\nNOBODY\n");
  // Each case needs at least two arguments, since the trace message reads args[0] and args[1].
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--colour", "neon"}, "--colour takes wwiv, ansi, plain or auto"},
      {{"-D", (root / "nowhere" / "DOOR.SYS").string()}, "cannot read drop file"},
      {{"-D", (root / "DORINFO1.DEF").string()},
       "has no user number; name a CHAIN.TXT, DOOR.SYS or DOOR32.SYS"},
      {{"-D", (root / "CHAIN.TXT").string()}, "no usable user number in line 1"},
  };
  for (const char* program : {"dwxdoor", "chargen", "barter"}) {
    for (const auto& [args, says] : cases) {
      SCOPED_TRACE(std::string(program) + " " + args[0] + " " + args[1]);
      testing::ChildProcess::Options to_pipe;
      to_pipe.err = testing::Stdio::Pipe();
      // The program runs inside a second child whose error stream is a pipe, so that what it
      // writes there can be read as well. The verdict has to come back as an exit code, 0 or 1,
      // because an EXPECT failing in that child would not reach this process.
      testing::ChildProcess check(
          [&, &args = args, says = says] {
            SpawnedProgram child(std::filesystem::path(DWX_BIN_DIR) / program, game,
                                 SpawnedProgram::Input::Pipe, args);
            const int code = child.WaitForEnd(5000);
            const std::string expect_out = std::string(program) + ": ";
            // The first newline must also be the last character, which makes the output exactly
            // one line.
            return code == 64 && child.output.starts_with(expect_out) &&
                           child.output.find(says) != std::string::npos &&
                           child.output.ends_with("\r\n") &&
                           child.output.find('\n') == child.output.size() - 1
                       ? 0
                       : 1;
          },
          to_pipe);
      std::string err;
      // Read to the end before Wait, so that the child can't block on a full pipe.
      EXPECT_TRUE(check.ReadToEnd(nullptr, &err, 60000));
      EXPECT_EQ(check.Wait(), 0) << "exit 64 and one line to the caller";
      EXPECT_NE(err.find(says), std::string::npos) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
  }
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(game))
    names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"BARTER.EXE", "CHARGEN.EXE", "DWX.CFG"}))
      << "not even DWX.LOG";
}

// True when text is whole UTF-8 (no byte of code page 437 left over).
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    // Length of the sequence by its lead byte. A stray continuation byte such as 0x82 gets 0 and
    // fails, and so does the lead byte of a four-byte sequence.
    const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
    // Checked before the inner loop, so text[i + k] stays in range and a sequence cut off at the
    // end fails.
    if (n == 0 || i + n > text.size()) return false;
    // Catches code page 437 bytes that look like a lead byte: 0xC9 asks for one continuation byte,
    // but the 0xCD after it is none.
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

TEST(DoorCommandLine, PlainUtf8ForACallerWithoutAnsiAndHelp) {
  testing::TempDir root;
  const auto game = root / "game";
  std::filesystem::create_directory(game);
  WriteGameDir(game);
  const std::filesystem::path door = std::filesystem::path(DWX_BIN_DIR) / "dwxdoor";
  auto args = WriteNode(Bbs::Synchronet, root / "node1", Caller{9, "TEXT ONLY", 3600, false, 1},
                        Token::File);
  args.resize(2);  // -D and the file: auto colour, and the caller has no ANSI
  args.insert(args.end(), {"--charset", "utf8"});
  testing::WriteFile(game / "dwx1.txt", "\xc9\xcd\xbb Boxed caf\x82\r\n");  // code page 437
  SpawnedProgram plain(door, game, SpawnedProgram::Input::Pipe, args);
  ASSERT_TRUE(plain.ReadUntil("Choice> "));
  plain.Type("3   ");  // the sheet
  ASSERT_TRUE(plain.ReadUntil("Choice> "));
  plain.Type("4");
  ASSERT_TRUE(plain.ReadUntil("Choice> "));
  plain.Type("1\r");
  ASSERT_TRUE(plain.ReadUntil("[PAUSE]"));
  // The space answers the pause, 13 leaves the list that 4 opened, and 5 quits from the main menu.
  plain.Type(" 13\r5");
  ASSERT_EQ(plain.WaitForEnd(10000), 0) << plain.output;
  EXPECT_NE(plain.output.find("TEXT ONLY"), std::string::npos);
  EXPECT_NE(plain.output.find("\u2554\u2550\u2557 Boxed caf\u00e9\r\n"), std::string::npos);
  EXPECT_EQ(plain.output.find('\x03'), std::string::npos);
  // A colour sequence ends in m, so this finds one with another escape sequence right behind it.
  EXPECT_EQ(plain.output.find("m\x1b"), std::string::npos);
  EXPECT_EQ(plain.output.find("\x1b[0;"), std::string::npos) << "no colours at all";
  EXPECT_TRUE(IsUtf8(plain.output));

  SpawnedProgram help(door, game, SpawnedProgram::Input::Pipe, {"--help"});
  EXPECT_EQ(help.WaitForEnd(5000), 0);
  // Help ends its lines with a bare newline, unlike the refusals, which end in a carriage return
  // and newline.
  EXPECT_TRUE(help.output.starts_with("Usage: dwxdoor [options]\n")) << help.output;
  EXPECT_NE(help.output.find("--time-left MINUTES"), std::string::npos);
}

}  // namespace
}  // namespace dwx::bbs_test
