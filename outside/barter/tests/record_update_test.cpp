#include "outside/barter/record_update.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "outside/barter/tests/barter_fixture.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "testing/record_layout.h"

namespace dwx::barter_test {
namespace {

// Takes 1 from Cash and puts item 87 in slot 40, the last one. Returning true asks
// UpdateCallerRecord to store the change.
bool GiveBandanna(CharacterRecord& rec) {
  rec.Cash = static_cast<int16_t>(rec.Cash - 1);
  rec.Inventory[40] = 87;
  return true;
}

// Byte positions where two equally long strings differ.
std::vector<size_t> Differences(const std::string& a, const std::string& b) {
  // Compares just the common length, so a difference in size does not show up here and has to be
  // checked separately.
  std::vector<size_t> at;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) at.push_back(i);
  }
  return at;
}

TEST(UpdateCallerRecord, WritesOnlyCashAndInventoryOfTheCallersRecord) {
  CharacterRecord caller = Character(kCaller, 300);
  caller.Inventory[40] = 0;
  std::string caller_bytes = Bytes(EncodeCharacter(caller));
  // A damaged length byte, which a re-encode would cut to 30.
  caller_bytes[testing::record::kCharacterName.at] = static_cast<char>(200);
  caller_bytes[testing::record::SpecialItems(3).at + 24] = 'x';  // past the text's length
  const std::string other = Bytes(EncodeCharacter(Character(3, 50)));
  BarterGame game({});
  testing::WriteFile(game.dir / "G7.DAT", other + caller_bytes + other);

  CharacterRecord now;
  EXPECT_EQ(UpdateCallerRecord(game.dir / "G7.DAT", kCaller, GiveBandanna, now),
            UpdateStatus::Written);

  const std::string file = game.CharacterBytes();
  ASSERT_EQ(file.size(), 3 * kRecordSize);
  EXPECT_EQ(file.substr(0, kRecordSize), other);
  EXPECT_EQ(file.substr(2 * kRecordSize), other);
  const std::string written = file.substr(kRecordSize, kRecordSize);
  EXPECT_EQ(Differences(written, caller_bytes),  // 299; slot 40
            (std::vector<size_t>{testing::record::kCash, testing::record::Inventory(40)}));
  EXPECT_EQ(now.Cash, 299);
  EXPECT_EQ(now.Inventory[40], 87);
}

TEST(UpdateCallerRecord, WorksOnTheRecordAsItStandsInTheFile) {
  BarterGame game({Character(kCaller, 300)});
  CharacterRecord edited = game.Record(0);
  edited.Strength = 9;
  edited.Cash = 20;
  // The file now says 20 while the game was set up with 300, so a cash_seen of 20 can come only
  // from reading the file.
  testing::WriteFile(game.dir / "G7.DAT", FileOf({edited}));

  CharacterRecord now;
  int16_t cash_seen = 0;
  UpdateCallerRecord(
      game.dir / "G7.DAT", kCaller,
      [&](CharacterRecord& rec) {
        // Taken before GiveBandanna subtracts, so it holds the stored 20 and not 19.
        cash_seen = rec.Cash;
        return GiveBandanna(rec);
      },
      now);
  EXPECT_EQ(cash_seen, 20);
  EXPECT_EQ(game.Record(0).Strength, 9);
  EXPECT_EQ(game.Record(0).Cash, 19);
  EXPECT_EQ(now.Strength, 9);
}

TEST(UpdateCallerRecord, TakesTheFirstOfTwoRecordsWithTheNumber) {
  BarterGame game({Character(3, 1), Character(kCaller, 300), Character(kCaller, 300)});
  const std::string before = game.CharacterBytes();
  CharacterRecord now;
  UpdateCallerRecord(game.dir / "G7.DAT", kCaller, GiveBandanna, now);
  EXPECT_EQ(game.Record(1).Cash, 299);
  // The second record with the caller's number must keep its bytes; the substr runs from there to
  // the end of the file.
  EXPECT_EQ(game.CharacterBytes().substr(2 * kRecordSize), before.substr(2 * kRecordSize));
}

TEST(UpdateCallerRecord, WritesNothingWhenDeclinedOrWhenTheRecordIsGone) {
  BarterGame game({Character(3, 1), Character(kCaller, 300)});
  const std::string before = game.CharacterBytes();
  CharacterRecord now;
  EXPECT_EQ(UpdateCallerRecord(
                game.dir / "G7.DAT", kCaller,
                [](CharacterRecord& rec) {
                  // Changes the record and then declines, so the 300 expected in now shows that
                  // the declined change was dropped.
                  rec.Cash = 1;
                  return false;
                },
                now),
            UpdateStatus::Unchanged);
  EXPECT_EQ(now.Cash, 300);
  EXPECT_EQ(UpdateCallerRecord(game.dir / "G7.DAT", 99, GiveBandanna, now), UpdateStatus::NotFound);
  EXPECT_EQ(game.CharacterBytes(), before);
  EXPECT_EQ(UpdateCallerRecord(game.dir / "G8.DAT", kCaller, GiveBandanna, now),
            UpdateStatus::NotFound);
  // A lookup in a file that does not exist must not create it.
  EXPECT_FALSE(std::filesystem::exists(game.dir / "G8.DAT"));
}

// A partial record at the end is no record: the trade is made, and the partial record stays.
TEST(UpdateCallerRecord, APartialRecordAtTheEndIsNoRecord) {
  BarterGame game({Character(kCaller, 300)});
  testing::WriteFile(game.dir / "G7.DAT", game.CharacterBytes() + "xyz");
  CharacterRecord now;
  EXPECT_EQ(UpdateCallerRecord(game.dir / "G7.DAT", kCaller, GiveBandanna, now),
            UpdateStatus::Written);
  // The three stray bytes are neither cut off nor overwritten.
  EXPECT_EQ(game.CharacterBytes().size(), kRecordSize + 3);
  EXPECT_TRUE(game.CharacterBytes().ends_with("xyz"));
}

TEST(UpdateCallerRecord, WaitsForTheFileLock) {
  BarterGame game({Character(kCaller, 300)});
  File holder(game.dir / "G7.DAT", File::Mode::ReadWrite);
  holder.Lock();
  // Blocks inside UpdateCallerRecord for as long as holder keeps the lock.
  std::thread trade([&] {
    CharacterRecord now;
    UpdateCallerRecord(game.dir / "G7.DAT", kCaller, GiveBandanna, now);
  });
  // Gives the thread time to get as far as the lock; the cash read next must still be the old 300.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(game.Record(0).Cash, 300);
  holder.Unlock();
  // Joining first makes sure the write has finished before the record is read again.
  trade.join();
  EXPECT_EQ(game.Record(0).Cash, 299);
}

}  // namespace
}  // namespace dwx::barter_test
