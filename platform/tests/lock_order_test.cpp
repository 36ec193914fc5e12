#include "platform/lock_order.h"

#include <gtest/gtest.h>

#include "platform/dir_lock.h"
#include "platform/file.h"
#include "platform/lock_map.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::TempDir;
using testing::WriteFile;

class LockOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!lock_order::kChecked) GTEST_SKIP() << "the order is checked where assertions are on";
    WriteFile(dir / "G1.DAT", "");
    WriteFile(dir / "G2.DAT", "");
  }
  TempDir dir;
};

// Locks taken in the map's order, and a lower one once the higher is let go, are fine.
TEST_F(LockOrder, RisingRanksAndLocksLetGoAreFine) {
  const DirectoryLock hand_off(dir.path(), locks::kHandOff);
  File saver(dir / "G1.DAT", File::Mode::ReadWrite);
  saver.LockSearch();
  saver.Lock();
  saver.Unlock();
  saver.UnlockSearch();
  saver.LockSearch();
  saver.UnlockSearch();
  File other(dir / "G2.DAT", File::Mode::ReadWrite);
  other.Lock();
  other.Close();  // closing lets its locks go
  saver.LockSearch();
}

// A wait for a lock of a rank at or below one held ends the program at once, naming both, where
// it would otherwise wait for a deadlock.
TEST_F(LockOrder, AWaitOutOfOrderEndsTheProgramNamingBoth) {
  EXPECT_DEATH(
      {
        File records(dir / "G1.DAT", File::Mode::ReadWrite);
        records.Lock();
        File search(dir / "G2.DAT", File::Mode::ReadWrite);
        search.LockSearch();
      },
      "lock order: waits for kSearch \\(rank 3\\) while it holds kRecords \\(rank 5\\)");
  EXPECT_DEATH(
      {
        File records(dir / "G1.DAT", File::Mode::Read);
        records.Lock();
        File again(dir / "G2.DAT", File::Mode::Read);
        again.Lock();
      },
      "waits for kRecords \\(rank 5\\) while it holds kRecords \\(rank 5\\)");
  EXPECT_DEATH(
      {
        const DirectoryLock sequence(dir.path(), locks::kSentSequence);
        const DirectoryLock hand_off(dir.path(), locks::kHandOff);
      },
      "waits for kHandOff \\(rank 2\\) while it holds kSentSequence \\(rank 8\\)");
}

}  // namespace
}  // namespace dwx
