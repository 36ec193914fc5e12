// Save: the capitals, the byte layout, the bytes kept, the notice, and a file gone since start-up.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/exit.h"
#include "setup/tests/setup_fixture.h"
#include "testing/child_process.h"
#include "testing/scripted_terminal.h"

namespace dwx::testing {
namespace {

// Works on its own copy and changes only a to z, whatever the locale. The range from + count must
// lie within s.
std::string Upper(std::string s, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i)
    if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 'a' + 'A');
  return s;
}

TEST(SaveConfigTest, CapitalsInThePathsTheLetterAndThePasswordOnly) {
  std::string stored = SampleRecord();
  stored[110] = 0;         // ArLetter's length 0: its character is still made a capital
  stored[112 + 14] = 'z';  // after the Data Path's 12 characters: not part of the text
  // Makes the file 199 bytes long; Save rewrites the first 187 and must leave the other 12 alone.
  stored += "tail bytes!!!";
  SetupRun run;
  run.WriteConfig(stored);
  run.term.Key(key::F2).Then(
      [](const CellBuffer& b) { EXPECT_EQ(b.Text(kFormY + 7, kFormX + 15, 10), "File Saved"); });
  run.term.Key(key::Enter);
  run.term.Key(key::F1).Then([](const CellBuffer& b) {
    EXPECT_EQ(Shown(b, kFormY + 2, 32), "Dusty Trail bbs");
    EXPECT_EQ(Shown(b, kFormY + 14, 32), "C:\\WWIV\\DATA");  // the capitals stay in memory
  });
  // Esc drops the form's copy, so the expected bytes depend on the one save above.
  run.term.Keys({key::Esc, key::AltX});
  EXPECT_EQ(run.Run(), 0);

  std::string want = stored;
  want = Upper(want, 111, 1);
  // Each range starts one past the field's length byte: Data Path has its length at 112 and its 12
  // characters at 113 to 124.
  want = Upper(want, 113, 12);  // DataPath "c:\wwiv\data"
  want = Upper(want, 32, 7);    // ChainPath
  want = Upper(want, 63, 12);   // GamePath
  want = Upper(want, 146, 7);   // GmPassword
  EXPECT_EQ(run.Config(), want);
  EXPECT_EQ(run.Config().substr(187), "tail bytes!!!");
  EXPECT_EQ(run.Config()[112 + 14], 'z');
  EXPECT_EQ(run.Config().substr(94, 7), "wildnet");
  EXPECT_EQ(run.Config().substr(105, 3), "12a");
}

TEST(SaveConfigTest, SmallLetterTypedForTheArShowsAsACapitalAfterSave) {
  SetupRun run;
  // Five Enters step from BBS Name over CHAIN.TXT Path, Dustwhistler Path, Network Name and Node
  // to AR.
  run.term.Key(key::F1).Keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  run.term.Type("p").Key(key::AltO).Key(key::F2).Key(key::Enter);
  run.term.Key(key::F1).Then([](const CellBuffer& b) { EXPECT_EQ(Shown(b, kFormY + 12, 3), "P"); });
  run.term.Keys({key::Esc, key::AltX});
  EXPECT_EQ(run.Run(), 0);
  // No file was written beforehand, so start-up created 187 zero bytes and only the AR's length
  // and letter differ.
  std::string want(187, '\0');
  want[110] = 1;
  want[111] = 'P';
  EXPECT_EQ(run.Config(), want);
}

TEST(SaveConfigTest, NoticeClosesAnyWay) {
  const std::vector<std::function<void(ScriptedTerminal&)>> closes = {
      [](ScriptedTerminal& t) { t.Key(key::Enter); },
      [](ScriptedTerminal& t) { t.Key(key::Esc); },
      [](ScriptedTerminal& t) { t.Key(key::AltO); },
      [](ScriptedTerminal& t) { t.Key(key::Space); },
      [](ScriptedTerminal& t) { t.Click(kFormX + 3, 7); },       // close icon
      [](ScriptedTerminal& t) { t.Click(kFormX + 30, 7 + 6); },  // OK
  };
  for (size_t i = 0; i < closes.size(); ++i) {
    SCOPED_TRACE(i);
    // A fresh run for each way of closing, so that one failing case cannot disturb the next.
    SetupRun run;
    run.term.Key(key::F2).Then([](const CellBuffer& b) {
      // Desktop (20, 6) to (60, 15): screen rows 7 to 15, no title.
      EXPECT_EQ(b.Text(7, 20, 5), "\xC9\xCD[\xFE]");
      // The top edge fills columns 25 to 58 and its corner stands at 59, the last column before
      // 60.
      EXPECT_EQ(b.Text(7, 25, 35), std::string(34, '\xCD') + "\xBB");
      EXPECT_EQ(b.Text(9, 34, 11), " File Saved");
      EXPECT_EQ(b.Attr(35, 9), 0x7F);
      EXPECT_EQ(b.Text(13, 48, 10), "   OK    \xDC");
      EXPECT_EQ(b.Attr(48, 13), 0x2F);  // the only control, focused
      EXPECT_EQ(b.Text(15, 20, 1), "\xC8");
    });
    closes[i](run.term);
    // The desktop's pattern is back where the notice's text began.
    run.term.Then([](const CellBuffer& b) { EXPECT_EQ(b.at(34, 9).ch, 0xB0); });
    run.term.Key(key::AltX);
    EXPECT_EQ(run.Run(), 0);
    // Nothing left over proves that Alt-X was reached and ended the program, not an earlier key.
    EXPECT_EQ(run.term.remaining(), 0u);
  }
}

TEST(SaveConfigTest, ApplicationKeysDoNothingInTheNotice) {
  SetupRun run;
  run.term.Keys({key::F2, key::F1, key::F2, key::F10, key::AltX}).Then([](const CellBuffer& b) {
    EXPECT_EQ(b.Text(9, 35, 10), "File Saved");
    EXPECT_EQ(b.Text(kFormY + 1, kFormX + 1, 10), std::string(10, '\xB0'));  // no form
  });
  // A second notice waiting behind the first would still cover this cell after one Enter.
  run.term.Key(key::Enter).Then([](const CellBuffer& b) {
    EXPECT_EQ(b.at(35, 9).ch, 0xB0);  // one notice only
  });
  run.term.Key(key::AltX);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.term.remaining(), 0u);
}

TEST(SaveConfigTest, FileGoneSinceStartUpIsAnErrorWithoutNotice) {
  SetupRun run;
  run.WriteConfig(SampleRecord());
  // Runs once the application reads the terminal, when the record is already loaded; removed any
  // earlier, the file would simply be created again at start-up.
  run.term.Then([&](const CellBuffer&) { std::filesystem::remove(run.dir / "DWX.CFG"); });
  run.term.Keys({key::F2, key::Enter, key::AltX});
  EXPECT_EQ(run.Run(), kExitIoError);
  EXPECT_EQ(run.term.remaining(), 2u);  // ended at F2: no notice to close
  EXPECT_FALSE(std::filesystem::exists(run.dir / "DWX.CFG"));
  EXPECT_NE(run.output.find("DWX.CFG"), std::string::npos);
}

TEST(SaveConfigTest, WritesInPlaceKeepingTheFileAndItsPermissions) {
  SetupRun run;
  run.WriteConfig(SampleRecord());
  const auto path = run.dir / "DWX.CFG";
  namespace fs = std::filesystem;
  // Group read makes the mode differ from that of a file only its owner may read, so a replaced
  // file would show.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  run.term.Keys({key::F2, key::Enter, key::AltX});
  EXPECT_EQ(run.Run(), 0);
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // The same inode means the bytes went into the existing file, not into a new one renamed over
  // it.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  // The sample's paths are in small letters, so a real save must change them.
  EXPECT_NE(run.Config(), SampleRecord());  // it was written
}

// A DWX.CFG kept elsewhere through a link is saved where it points, the link left as it is; one
// that is a second name of another file is refused at start-up, before the form, and the other
// file keeps what it held.
TEST(SaveConfigTest, SavedThroughALinkButNeverIntoASecondName) {
  namespace fs = std::filesystem;
  {
    SetupRun run;
    TempDir elsewhere;
    WriteFile(elsewhere / "dwx.cfg", SampleRecord());
    fs::create_symlink(elsewhere / "dwx.cfg", run.dir / "DWX.CFG");
    run.term.Keys({key::F2, key::Enter, key::AltX});
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(fs::is_symlink(run.dir / "DWX.CFG"));
    EXPECT_NE(ReadFile(elsewhere / "dwx.cfg"), SampleRecord());  // it was written there
  }
  SetupRun run;
  WriteFile(run.dir / "other", SampleRecord());
  fs::create_hard_link(run.dir / "other", run.dir / "DWX.CFG");
  run.term.Keys({key::F2, key::Enter, key::AltX});
  EXPECT_EQ(run.Run(), kExitIoError);
  EXPECT_EQ(run.term.remaining(), 3u);  // refused before the form
  EXPECT_NE(run.output.find("it is a hard link (2 names), which a configuration file must not be"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadFile(run.dir / "other"), SampleRecord());
}

// The read-only save, as the user running it. Returns whether it went as it should.
bool ReadOnlySaveFails() {
  // Gives a bool instead of using expectations, because a failed expectation inside the child
  // would not reach the parent's test result.
  SetupRun run;
  run.WriteConfig(SampleRecord());
  // The permission goes only after loading: StartSetup opens the file for reading and writing and
  // would fail there, before the save is tried.
  run.term.Then([&](const CellBuffer&) {
    std::filesystem::permissions(run.dir / "DWX.CFG", std::filesystem::perms::owner_read);
  });
  run.term.Keys({key::F2, key::Enter, key::AltX});
  const int code = run.Run();
  return code == kExitIoError && run.term.remaining() == 2u && run.Config() == SampleRecord();
}

TEST(SaveConfigTest, ReadOnlyFileIsAnError) {
  if (geteuid() != 0) {
    EXPECT_TRUE(ReadOnlySaveFails());
    return;
  }
  // Root may write a read-only file: the save runs in a child as an ordinary user.
  ChildProcess child([] {
    // The group is changed first, since giving up root's user id also gives up the right to change
    // the group. Code 3 is kept apart from a failed check, which gives 1.
    if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
    return ReadOnlySaveFails() ? 0 : 1;
  });
  ASSERT_GE(child.Wait(), 0);
  const int status = child.status();
  // The exit code means something only if the child ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no ordinary user to run the save as";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SaveConfigTest, SaveWithoutTheFormOnAFreshFileKeepsItZero) {
  SetupRun run;
  // The second save starts from what the first one left in memory, and zero bytes have no capitals
  // to change.
  run.term.Keys({key::F2, key::Enter, key::F2, key::Enter, key::AltX});
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.Config(), std::string(187, '\0'));
}

}  // namespace
}  // namespace dwx::testing
