// Saving and deleting records, the revoke hand-off, and the refusals without a record.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/pstring.h"
#include "creator/creator.h"
#include "editor/tests/editor_fixture.h"
#include "platform/event_log.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "store/store.h"
#include "testing/elsewhere.h"
#include "testing/fake_launcher.h"
#include "testing/log_lines.h"
#include "testing/manual_clock.h"
#include "testing/memory_ends.h"
#include "testing/memory_screen.h"
#include "testing/records.h"

namespace dwx::testing {
namespace {

// Ends in a pause that takes one key, so the scripts below put a blank after each command that is
// refused this way.
const std::string kRefusal =
    std::string("\r\n^C6There is no character record to work on!^C1\r\n^C3[PAUSE]"_w);
const std::string kNotFound = std::string("Node Number Not Found!\r\n^C3[PAUSE]\r\n"_w);

// The second record is saved without any edit. What S may change is then just the stale computed
// value, and the comparison covers the whole file, so the first record and the unused string bytes
// are checked too.
TEST_F(EditorTest, SaveRewritesOnlyWhatChanged) {
  WriteRecords({Character(11), Character(12)});
  // Bytes past the name's length and a stale DamagePoints in the second record.
  std::string bytes = ReadFile(dir / "G1.DAT");
  // 33 is the place of the name's length byte, 1 steps over it, and 10 more characters lie well
  // past the four letters of Slim. A save that rebuilt the string field from the text alone would
  // lose this byte.
  bytes[kRecordSize + 33 + 1 + 10] = 'z';
  bytes[kRecordSize + 64] = 0;
  WriteFile(dir / "G1.DAT", bytes);
  const EditorRun run = Run("+S+-Q");
  EXPECT_NE(run.out.find(std::string("\r\n^C2Saving Record.....\r\n\x1b[2J"_w)), std::string::npos);
  std::string expected = bytes;
  expected[kRecordSize + 64] = 3;  // the damage points computed before the sheet
  EXPECT_EQ(ReadFile(dir / "G1.DAT"), expected);
  // With two records both moves wrap: + goes from user 12 to 11 and - goes back to 12. The save
  // draws the sheet of user 12 once more, which makes five sheets.
  EXPECT_EQ(ShownUsers(run.out), (std::vector<int>{11, 12, 12, 11, 12}));
}

// Moving away and back loads the record from the file again, so a new name on the last sheet
// proves that S wrote it. The search from the end finds the final sheet: the last Kid must come
// after the last sheet of user 12.
TEST_F(EditorTest, SavedValuesShowAfterMovingAway) {
  WriteRecords({Character(11), Character(12)});
  const EditorRun run = Run("EKid\rS+-Q");
  EXPECT_EQ(ReadRecords()[0].CharacterName, "Kid");
  EXPECT_EQ(ReadRecords()[1].CharacterName, "Slim");
  EXPECT_TRUE(run.out.rfind("Character Name:\x03"
                            "2 Kid") > run.out.rfind("User Number:\x03"
                                                     "2 12"));
}

// In users and users_after a 0 is a free slot; shown lists the users on the sheets in the order
// drawn, the first sheet at the start included.
struct DeleteCase {
  const char* name;
  std::vector<int16_t> users;
  std::string keys;
  std::vector<int> shown;
  std::vector<int16_t> users_after;
};

class DeleteTest : public EditorTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, FreesTheSlotAndMovesOn) {
  std::vector<CharacterRecord> records;
  for (int16_t u : GetParam().users) records.push_back(u ? Character(u) : FreeSlot());
  WriteRecords(records);
  const EditorRun run = Run(GetParam().keys + "Q");
  EXPECT_EQ(ShownUsers(run.out), GetParam().shown);
  std::vector<int16_t> after;
  for (const auto& rec : ReadRecords()) after.push_back(rec.UserNumber);
  EXPECT_EQ(after, GetParam().users_after);
  // A delete must not report a save either, although both commands write the record through the
  // same function.
  EXPECT_TRUE(run.starts.empty());  // UseAr is No
  EXPECT_EQ(run.out.find("Saving"), std::string::npos);
}

// A delete moves on by one position, and the search from there runs backward because the last
// command was not +. With 11, 12 and a free slot, +D frees position 1 and goes to 2, which is
// free, then back past 1 to user 11 at 0. With three users, -D starts by wrapping to position 2;
// after the delete 2 + 1 is past the end, so the search starts at 0. In +DD the second delete acts
// on user 13, the record the first one moved to.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteTest,
    ::testing::Values(
        DeleteCase{"ShowsTheNextRecord", {11, 12, 13}, "D", {11, 12}, {0, 12, 13}},
        DeleteCase{"SearchesBackwardPastTheFreedSlot", {11, 12, 0}, "+D", {11, 12, 11}, {11, 0, 0}},
        DeleteCase{"LastPositionWrapsToZero", {11, 12, 13}, "-D", {11, 13, 11}, {11, 12, 0}},
        DeleteCase{"TwoInARow", {11, 12, 13}, "+DD", {11, 12, 13, 11}, {11, 0, 0}}),
    [](const ::testing::TestParamInfo<DeleteCase>& c) { return std::string(c.param.name); });

// A delete clears the user number in the working record and writes that record whole, so the typed
// name reaches the file although S was never pressed. The user name was not edited and stays.
TEST_F(EditorTest, DeleteWritesUnsavedEditsIntoTheFreedSlot) {
  WriteRecords({Character(11), Character(12)});
  Run("EEdited\rDQ");
  const auto records = ReadRecords();
  EXPECT_EQ(records[0].UserNumber, 0);
  EXPECT_EQ(records[0].CharacterName, "Edited");
  EXPECT_EQ(records[0].UserName, "User 11");
}

// Whether the revoke program runs depends on two things, the setting and the program's file; runs
// is the expected outcome.
struct RevokeCase {
  const char* name;
  int16_t use_ar;
  bool program_present;
  bool runs;
};

class RevokeTest : public EditorTest, public ::testing::WithParamInterface<RevokeCase> {};

// The order matters to the outside program: it has to see the character still in the file. The
// handler runs at the moment the program would, so it can look at the files between the hand-off
// and the write.
TEST_P(RevokeTest, HandOffBeforeTheUserNumberIsCleared) {
  cfg.UseAr = GetParam().use_ar;
  cfg.NetworkNode = "123";
  // An empty file is enough, since the fake launcher records the start instead of running
  // anything.
  if (GetParam().program_present) WriteFile(dir / "ARREVOKE.EXE", "");
  WriteRecords({Character(17), Character(18)}, "123");
  std::string number_dat;
  // Stays -1 if no program is started, so it cannot be mistaken for a user or a free slot.
  int16_t user_in_file = -1;
  const EditorRun run = Run(
      "DQ", "SECRET\r", [&](const std::filesystem::path& cwd, std::string_view, std::string_view) {
        // Read here because the file is removed before the run ends, as the check after the run
        // shows.
        number_dat = ReadFile(cwd / "NUMBER.DAT");
        const std::string file = ReadFile(cwd / "G123.DAT");
        user_in_file =
            GetInt16(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()), 0);
      });
  // The delete goes through in each of the cases: a missing program or a setting of No does not
  // hold it back.
  EXPECT_EQ(ReadRecords("123")[0].UserNumber, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "NUMBER.DAT"));
  if (!GetParam().runs) {
    EXPECT_TRUE(run.starts.empty());
    return;
  }
  ASSERT_EQ(run.starts.size(), 1u);
  EXPECT_NE(run.starts[0].program.find("ARREVOKE.EXE"), std::string::npos);
  EXPECT_EQ(run.starts[0].command_line, "C:\\BBS\\DATA\\USER.LST");
  EXPECT_EQ(number_dat, std::string("\x11\x00\x02\x00\x7b\x00", 6));  // 17, "C", 123
  EXPECT_EQ(user_in_file, 17);
  EXPECT_EQ(ShownUsers(run.out), (std::vector<int>{17, 18}));
}

// 0 is the one value that means yes; 2 counts as no, just like 1. With the program missing, the
// setting alone starts nothing.
INSTANTIATE_TEST_SUITE_P(Cases, RevokeTest,
                         ::testing::Values(RevokeCase{"Yes", 0, true, true},
                                           RevokeCase{"No", 1, true, false},
                                           RevokeCase{"OtherValuesMeanNo", 2, true, false},
                                           RevokeCase{"ProgramMissing", 0, false, false}),
                         [](const ::testing::TestParamInfo<RevokeCase>& c) {
                           return std::string(c.param.name);
                         });

// A file without an occupied record shows an empty record, and the commands that need one refuse.
TEST_F(EditorTest, NoOccupiedRecordRefuses) {
  // Both ways to have no occupied record: a file of length zero, and one whose slots are all free.
  for (const auto& records :
       {std::vector<CharacterRecord>{}, std::vector<CharacterRecord>{FreeSlot(), FreeSlot()}}) {
    WriteRecords(records);
    const std::string before = ReadFile(dir / "G1.DAT");
    const EditorRun run = Run("+ - D S EXyz\rQ");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(Count(run.out, kRefusal), 4u);
    // One sheet at the start, one after each of the four refusals and one after E, which is not
    // refused and edits the empty working record.
    EXPECT_EQ(ShownUsers(run.out), (std::vector<int>(6, 0)));
    EXPECT_EQ(ReadFile(dir / "G1.DAT"), before);
  }
}

// The start already searches: position 0 is free, so the backward search wraps to 2, which is free
// too, and stops at user 11 in position 1. After D the whole file is free, and the empty record
// makes + and S refuse.
TEST_F(EditorTest, DeletingTheLastOccupiedRecordLeavesAnEmptyOne) {
  WriteRecords({FreeSlot(), Character(11), FreeSlot()});
  const EditorRun run = Run("D+ S Q");
  EXPECT_EQ(ShownUsers(run.out), (std::vector<int>{11, 0, 0, 0}));
  EXPECT_EQ(Count(run.out, kRefusal), 2u);
  EXPECT_EQ(ReadRecords()[1].UserNumber, 0);
}

// The leading x ends the pause of the message about the missing file. The four commands are then
// refused until N binds node 2, after which E and S work on its record as usual.
TEST_F(EditorTest, StartWithoutFileRefusesUntilANodeIsBound) {
  WriteRecords({Character(21)}, "2");
  const EditorRun run = Run("x+ - D S N2\rEBound\rSQ");
  EXPECT_TRUE(run.out.find(kNotFound) < run.out.find("User Number:"));
  EXPECT_EQ(Count(run.out, kRefusal), 4u);
  EXPECT_EQ(ReadRecords("2")[0].CharacterName, "Bound");
  // Looking for the missing file and refusing S must not create it.
  EXPECT_FALSE(std::filesystem::exists(dir / "G1.DAT"));
}

// Node 9 has no file, so the editor has to stay where it was, on the second record. The edit and
// the save that follow prove it, because they must land in user 12 and leave user 11 alone.
TEST_F(EditorTest, FailedNodeChangeKeepsPositionAndFile) {
  WriteRecords({Character(11), Character(12)});
  const EditorRun run = Run("+N9\r EChanged\rSQ");
  EXPECT_NE(run.out.find(kNotFound), std::string::npos);
  const auto records = ReadRecords();
  EXPECT_EQ(records[0].CharacterName, "Slim");
  EXPECT_EQ(records[1].CharacterName, "Changed");
  // The sheets come from the start, +, the failed N, E and S.
  EXPECT_EQ(ShownUsers(run.out), (std::vector<int>{11, 12, 12, 12, 12}));
}

// The configuration read again after the failure names node 1, but the editor was bound to node 2.
// The later move, edit and save must therefore go to node 2's file and not fall back to the
// configured one.
TEST_F(EditorTest, FailedNodeChangeAfterAnotherNodeStaysOnIt) {
  WriteRecords({Character(11)});
  WriteRecords({Character(21), Character(22)}, "2");
  const EditorRun run = Run("N2\r+N9\r +EOther\rSQ");
  EXPECT_EQ(ShownUsers(run.out), (std::vector<int>{11, 21, 22, 22, 21, 21, 21}));
  // Each sheet but the first names node 2, the one drawn after the failed change included.
  EXPECT_EQ(Count(run.out, "WildNet @2"), 6u);
  EXPECT_EQ(ReadRecords("2")[0].CharacterName, "Other");
  EXPECT_EQ(ReadRecords("1")[0].CharacterName, "Slim");
}

TEST_F(EditorTest, NodeAnswerMustBeDigits) {
  WriteRecords({Character(11)});
  // This file exists so that an answer of 1a would find something if it were put into the file
  // name unchecked.
  WriteRecords({Character(99)}, "1a");
  WriteRecords({Character(98)}, "1");
  for (const std::string answer : {"1a", " 1", "../G1", "1.DAT"}) {
    const EditorRun run = Run("N" + answer + "\r Q");
    // The answer is echoed as typed before the message; the substr allows for the input limit of
    // five characters.
    EXPECT_NE(run.out.find(std::string("\r\n") + answer.substr(0, 5) + "\r\n" + kNotFound),
              std::string::npos)
        << answer;
    // The second sheet still shows node 1's user, so the refused answer changed neither the file
    // nor the record.
    EXPECT_EQ(ShownUsers(run.out), (std::vector<int>{98, 98})) << answer;
  }
}

// The sixth and seventh digits are dropped, so the file of node 12345 is opened, and they do not
// turn up later as menu keys that would draw more sheets.
TEST_F(EditorTest, LongNodeAnswerIsCutToFive) {
  WriteRecords({Character(11)});
  WriteRecords({Character(55)}, "12345");
  const EditorRun run = Run("N1234567\rQ");
  EXPECT_EQ(ShownUsers(run.out), (std::vector<int>{11, 55}));
}

}  // namespace
}  // namespace dwx::testing

namespace dwx::testing {
namespace {

// Another program holding the file's lock keeps the save from writing (it gives up after a wait).
TEST_F(EditorTest, SaveTakesTheFileLock) {
  WriteRecords({Character(11)});
  const std::string before = ReadFile(dir / "G1.DAT");
  File holder(dir / "G1.DAT", File::Mode::ReadWrite);
  Elsewhere([&] { holder.Lock(); });  // as another program would
  const EditorRun run = Run("ELocked out\rSQ");
  holder.Unlock();
  EXPECT_EQ(run.code, kExitIoError);
  EXPECT_NE(run.out.find("I/O error: cannot lock"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "G1.DAT"), before);
}

}  // namespace
}  // namespace dwx::testing

namespace dwx::testing {
namespace {

// A script that lets other programs run once its first part is typed: they change the file
// while the editor shows a record.
class ScriptWithInterlude : public ByteSource {
 public:
  ScriptWithInterlude(std::string before, std::function<void()> interlude, std::string after)
      : script_(std::move(before)), interlude_(std::move(interlude)), after_(std::move(after)) {}
  // The wait time is ignored: there is either a byte to give or the end of the input.
  int Read(int) override {
    Reach();
    return pos_ < script_.size() ? static_cast<uint8_t>(script_[pos_++]) : kEnd;
  }
  bool Ready() override { return true; }
  int Peek() override {
    Reach();
    return pos_ < script_.size() ? static_cast<uint8_t>(script_[pos_]) : kEnd;
  }

 private:
  void Reach() {
    // Runs when the first part is used up, so the editor has handled those keys and is asking for
    // the next one. Peek and Read both come through here, whichever the editor uses first.
    if (pos_ < script_.size() || !interlude_) return;
    // The member is emptied before the call, which makes the interlude run a single time.
    std::exchange(interlude_, nullptr)();
    // Added after the interlude has returned, so the editor cannot see a later key while the file
    // is still being changed.
    script_ += after_;
  }
  std::string script_;
  size_t pos_ = 0;
  std::function<void()> interlude_;
  std::string after_;
};

class StaleRecordTest : public EditorTest {
 protected:
  StaleRecordTest() {
    // The creator looks for CHAIN.TXT in this path, where NewCallerSaves puts it.
    cfg.ChainPath = dir.path().string();
    cfg.UseAr = 0;
    // With the setting on and the program present, a revoke would really be started. That gives
    // the check for no starts its meaning.
    WriteFile(dir / "ARREVOKE.EXE", "");
    WriteRecords({Character(100), Character(101)});
  }

  // Another editor deletes record 1.
  void OtherEditorDeletes() {
    // A complete second editor run inside the first one, which is waiting for its next key. It
    // starts on the first record, so D frees user 100.
    Session s(dir.path(), "SECRET\rDQ");
    ASSERT_EQ(RunGuarded(s.ctx, RunDwxedit), 0);
  }
  // A new caller saves a new character, into the first free slot.
  void NewCallerSaves(int16_t user) {
    // The first line is the caller's user number, which the creator puts into the new record, and
    // the second a name.
    WriteFile(dir / "CHAIN.TXT", std::to_string(user) + "\nNEW CALLER\n");
    Session s(dir.path(), "s");
    ASSERT_EQ(RunGuarded(s.ctx, RunChargen), 0);
  }

  // The editor shows record 1, the interlude runs, then the editor goes on with keys. after:
  // the file as the interlude left it. log: DWX.LOG's lines without their stamps.
  EditorRun RunAround(const std::function<void()>& interlude, const std::string& keys) {
    // Needed here because Run is not used; the second editor and the creator read the same
    // configuration.
    WriteConfig();
    ScriptWithInterlude in(
        "SECRET\r",
        [&] {
          interlude();
          after = ReadFile(dir / "G1.DAT");
        },
        keys + "Q");
    StringSink out;
    Line line(in, out);
    ManualClock clock{12 * 3600 * 1000};
    FakeLauncher launcher;
    MemoryScreen screen;
    // The name and the 7 make up the prefix dwxedit[7]: that the log checks put before their text.
    EventLog event_log(clock, "dwxedit", 7, dir.path());
    Context ctx{line, clock, launcher, screen, dir.path(), &event_log};
    EditorRun run;
    run.code = RunGuarded(ctx, RunDwxedit);
    // The output is handed on by the flush, so it has to come before the text is copied.
    line.Flush();
    run.out = out.out;
    run.starts = launcher.starts;
    log = UnstampedLogLines(ReadFile(dir / "DWX.LOG"));
    return run;
  }

  std::string after;
  std::vector<std::string> log;
};

const std::string kChanged = std::string(
    "\r\n^C6This record changed since it was shown; nothing was written.^C1\r\n^C3[PAUSE]"_w);

struct StaleCase {
  const char* name;
  int16_t new_caller;  // 0: none, the slot stays free
  char key;
  // The text after the program prefix, which the test puts in front.
  std::string logged;
  std::vector<int> shown;
};

// Lets the test library name a failing case instead of dumping its bytes.
void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

class StaleSlotTest : public StaleRecordTest, public ::testing::WithParamInterface<StaleCase> {};

// While the editor shows user 100's record, another editor deletes it and perhaps a new caller
// takes the slot: S and D then leave the slot as it is and show what it holds now.
TEST_P(StaleSlotTest, LeavesTheSlotAsItNowIs) {
  const StaleCase& c = GetParam();
  const EditorRun run = RunAround(
      [&] {
        OtherEditorDeletes();
        if (c.new_caller) NewCallerSaves(c.new_caller);
      },
      std::string(1, c.key) + " ");  // a key for the pause
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(ReadFile(dir / "G1.DAT") == after) << "the file changed";
  // For the case without a new caller this expects 0, a slot that is still free.
  EXPECT_EQ(RecordAt(dir / "G1.DAT", 0).UserNumber, c.new_caller);
  EXPECT_EQ(Count(run.out, kChanged), 1u);
  EXPECT_EQ(run.out.find("Saving"), std::string::npos);
  EXPECT_TRUE(run.starts.empty());  // no revoke for a user the slot no longer holds
  EXPECT_EQ(ShownUsers(run.out), c.shown);
  EXPECT_NE(std::find(log.begin(), log.end(), "dwxedit[7]: " + c.logged), log.end())
      << ::testing::PrintToString(log);
}

// The log counts records from 1, so record 1 is position 0 in the file. After the refusal the
// search starts at that position again. When user 200 took the slot it is occupied and shown at
// once; when it is still free, the backward search wraps to the last record and shows user 101.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaleSlotTest,
    ::testing::Values(
        StaleCase{"SaveOverANewCaller",
                  200,
                  'S',
                  "not saved G1.DAT record 1 (user 100): the record changed since it was shown, "
                  "it now holds user 200",
                  {100, 200}},
        StaleCase{"DeleteOfANewCaller",
                  200,
                  'D',
                  "not deleted G1.DAT record 1 (user 100): the record changed since it was "
                  "shown, it now holds user 200",
                  {100, 200}},
        StaleCase{"SaveIntoAFreedSlot",
                  0,
                  'S',
                  "not saved G1.DAT record 1 (user 100): the record changed since it was shown, "
                  "it is now free",
                  {100, 101}}),
    [](const ::testing::TestParamInfo<StaleCase>& c) { return std::string(c.param.name); });

// The same user saved meanwhile: the edit wins, and the log says what it overwrote, once.
TEST_F(StaleRecordTest, SaveOverTheSameUsersNewerSave) {
  const EditorRun run = RunAround(
      [&] {
        CharacterRecord newer = Character(100);
        newer.Cash = 999;
        WriteRecord(dir / "G1.DAT", 0, EncodeCharacter(newer));
      },
      "EKid\rSS");
  const CharacterRecord saved = RecordAt(dir / "G1.DAT", 0);
  EXPECT_EQ(saved.CharacterName, "Kid");
  EXPECT_EQ(saved.Cash, Character(100).Cash);
  EXPECT_EQ(Count(run.out, "Saving Record"), 2u);
  const std::string line = "dwxedit[7]: saved G1.DAT record 1 (user 100), in place";
  EXPECT_EQ(
      std::count(log.begin(), log.end(), line + "; a newer save of that user was overwritten"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), line), 1);
}

}  // namespace
}  // namespace dwx::testing
