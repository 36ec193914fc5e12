// Whole trading-post runs in-process: scripted keys and lines, output bytes and file bytes.

#include <gtest/gtest.h>

#include <functional>

#include "outside/barter/tests/barter_fixture.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "testing/fake_launcher.h"
#include "testing/manual_clock.h"
#include "testing/memory_ends.h"
#include "testing/memory_screen.h"
#include "testing/screens.h"

namespace dwx::barter_test {
namespace {

// The text ends at the prompt without a line end, so the echoed key follows it directly in the
// expected output.
std::string Menu(int cash) {
  return "\x1b[2J\r\n"s +
         std::string("            ^C3............................................\r\n"_w) +
         std::string("            ^C3:        Dustwhistler Trading Post         :\r\n"_w) +
         std::string("            ^C3:..........................................:\r\n"_w) + "\r\n" +
         std::string("^C3You have ^C2$"_w) + std::to_string(cash) +
         std::string("^C3 to spend.\r\n"_w) + "\r\n" +
         std::string(
             "^C1Buy ^C3<^C2W^C3>^C1eapons   Buy ^C3<^C2E^C3>^C1quipment   ^C3<^C2S^C3>^C1ell an item\r\n"_w) +
         std::string(
             "^C1Look at your ^C3<^C2G^C3>^C1oods   ^C3<^C2L^C3>^C1eave the trading post\r\n"_w) +
         std::string("^C5Choice> "_w);
}

const std::string kLeave = std::string("^C7L\r\n"_w) + testing::kComeBackSoon;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // The search moves on by one character, so overlapping matches would be counted too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(BarterStart, MissingFilesAndMissingCharacterSendTheCallerBack) {
  const std::string no_character =
      std::string("^C6You need a character first! Create one from the main menu.^C1\r\n"_w) +
      kPause;
  struct Case {
    const char* what;
    const char* remove;
    std::vector<CharacterRecord> records;
    std::string out;
    int code = kExitNormal;
  };
  const Case cases[] = {
      {"no DWX.CFG",
       "DWX.CFG",
       {},
       std::string(
           "^C6No config file. Please inform sysop.\r\n^C6Please wait...Returning to BBS....\r\n"_w),
       kExitNotSetUp},
      {"no CHAIN.TXT",
       "CHAIN.TXT",
       {},
       std::string(
           "^C6No CHAIN.TXT. Please inform sysop.\r\n^C6Please wait...Returning to BBS....\r\n"_w),
       kExitNoInput},
      {"others' records only", "", {Character(3, 300), Character(0, 300)}, no_character},
      {"no character file", "G7.DAT", {}, no_character},
  };
  for (const auto& c : cases) {
    BarterGame game(c.records);
    if (*c.remove) std::filesystem::remove(game.dir / c.remove);
    const std::string before = testing::ReadFile(game.dir / "G7.DAT");
    const RunResult run = RunBarterWith(game.dir.path(), "W1\r");
    EXPECT_EQ(run.code, c.code) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(testing::ReadFile(game.dir / "G7.DAT"), before) << c.what;
  }
  BarterGame free_slot({Character(0, 300)});
  testing::WriteFile(free_slot.dir / "CHAIN.TXT", "0\r\nNOBODY\r\n");
  EXPECT_EQ(RunBarterWith(free_slot.dir.path(), "W1\r").out, no_character) << "user number 0";

  BarterGame fresh({});
  std::filesystem::remove(fresh.dir / "G7.DAT");
  RunBarterWith(fresh.dir.path(), " ");
  EXPECT_TRUE(std::filesystem::exists(fresh.dir / "G7.DAT"))
      << "created empty, as the creator does";
}

TEST(BarterMenu, ShowsTheMenuAndLeavesOnLWithAnyCase) {
  for (const char* key : {"L", "l"}) {
    // The caller's record comes second, so showing 300 instead of 1 proves that it is looked up by
    // user number.
    BarterGame game({Character(3, 1), Character(kCaller, 300)});
    const std::string before = game.CharacterBytes();
    const RunResult run = RunBarterWith(game.dir.path(), key);
    EXPECT_EQ(run.code, kExitNormal);
    EXPECT_EQ(run.out, Menu(300) + kLeave);
    EXPECT_EQ(game.CharacterBytes(), before);
  }
}

TEST(BarterMenu, AWrongKeyIsScoldedAndTheKeyAtThePauseIsNotACommand) {
  BarterGame game({Character(kCaller, 300)});
  // x is the wrong key, W is used up by the pause and L leaves. Had W counted as a command, the
  // weapon list would appear in the output.
  const RunResult run = RunBarterWith(game.dir.path(), "xWL");
  EXPECT_EQ(run.out, Menu(300) +
                         std::string("^C7X\r\n^C6Come on partner! Press the right keys!^C1\r\n"_w) +
                         kPause + Menu(300) + kLeave);
}

TEST(BarterMenu, HangUpAndCtrlCEndTheRunAtOnce) {
  BarterGame game({Character(kCaller, 300)});
  // W opens the list and 1 buys the $40 rifle; the input then runs out where a key is awaited.
  EXPECT_EQ(RunBarterWith(game.dir.path(), "W1\r").code, kExitHangup);  // input ends at the pause
  EXPECT_EQ(game.Record(0).Cash, 260) << "the purchase was written when it was made";
  // Ctrl-C is tried at the menu's single key and then, in the next run, inside the line typed at
  // the weapon list.
  EXPECT_EQ(RunBarterWith(game.dir.path(), "\x03").code, kExitBreak);
  EXPECT_EQ(RunBarterWith(game.dir.path(), "W\x03").code, kExitBreak);
}

TEST(BuyWeapon, ListsTheWeaponsInTwoAlignedColumnsWithPrices) {
  BarterGame game({Character(kCaller, 300)});
  const RunResult run = RunBarterWith(game.dir.path(), "WQ\rL");
  // The number takes 3 places, the name 31 and the price 4, which makes 38; two blanks bring the
  // right entry to column 40. Colour codes take no room in that sum.
  const std::string list = "\x1b[2J"s +
                           std::string(
                               "^C3 1:^C2Henry .44 Rifle                ^C7 $40  "
                               "^C3 2:^C2Winchester .44 Carbine         ^C7 $35\r\n"_w) +
                           std::string(
                               "^C3 3:^C2Winchester .44 Rifle           ^C7 $45  "
                               "^C3 4:^C2Winchester .40 Rifle           ^C7 $40\r\n"_w);
  EXPECT_NE(run.out.find(list), std::string::npos);
  // Weapon 33 has no partner, so its row ends right after the price, without padding.
  const std::string tail =
      std::string(
          "^C331:^C2Bow                            ^C7 $12  "
          "^C332:^C2Axe                            ^C7 $10\r\n"_w) +
      std::string("^C333:^C2Bayonet                        ^C7 $7\r\n\r\n"_w) +
      std::string("^C3You have ^C2$300^C3 to spend.\r\n"_w) +
      std::string(
          "^C3<^C2#^C3>^C1 of weapon to buy ^C3<^C2Q^C3>^C1uit to trading post "
          "^C3<^C2?^C3>^C1Menu\r\n"_w) +
      "Q\r\n" + Menu(300);
  EXPECT_NE(run.out.find(tail), std::string::npos);
  // Entries with a one-digit price keep the right column in place.
  EXPECT_NE(run.out.find(std::string("^C329:^C2Sword                          ^C7 $7   ^C330:"_w)),
            std::string::npos);
}

TEST(BuyWeapon, BuysWithinTheCashAndWritesTheRecordAtOnce) {
  // Slots 1 and 3 are taken, so the two purchases have to go into the gap at 2 and then into 4.
  // The records on either side reveal a write at the wrong offset.
  BarterGame game({Character(3, 1), Character(kCaller, 300, {28, 0, 34}), Character(4, 1)});
  const std::string before = game.CharacterBytes();
  // The blank after each number answers the pause that follows a purchase; Q leaves the list and L
  // the post.
  const RunResult run = RunBarterWith(game.dir.path(), "W1\r 7\r Q\rL");
  EXPECT_EQ(Count(run.out, std::string("\r\n^C1Weapon bought.\r\n"_w) + kPause), 2u);
  // The list drawn after the first purchase already shows 300 - 40.
  EXPECT_NE(run.out.find(std::string("^C3You have ^C2$260^C3 to spend."_w)), std::string::npos);
  EXPECT_NE(run.out.find(Menu(205)), std::string::npos);
  const CharacterRecord after = game.Record(1);
  EXPECT_EQ(after.Cash, 205);  // 300 - 40 - 55
  EXPECT_EQ(after.Inventory[2], 1);
  EXPECT_EQ(after.Inventory[4], 7);
  // Just the middle record may differ: the bytes before it and those from the third record on must
  // be the same.
  EXPECT_EQ(game.CharacterBytes().substr(0, kRecordSize), before.substr(0, kRecordSize));
  EXPECT_EQ(game.CharacterBytes().substr(2 * kRecordSize), before.substr(2 * kRecordSize));
}

TEST(BuyWeapon, RefusesBeyondTheCashAndWithAFullInventory) {
  // Forty items fill all the slots, which leaves no room for a purchase.
  std::vector<int16_t> full(40, 48);
  struct Case {
    const char* what;
    CharacterRecord rec;
    std::string message;
  };
  // Cash of 39 is one dollar short of the rifle's 40, the closest refusal. The full inventory
  // comes with 1000, so that cash cannot be the reason there.
  const Case cases[] = {
      {"cash short", Character(kCaller, 39),
       std::string("\r\n^C6You don't have enough cash for that!^C1\r\n"_w) + kPause},
      {"full", Character(kCaller, 1000, full),
       std::string("\r\n^C6You cannot carry anymore!^C1\r\n"_w) + kPause},
  };
  for (const auto& c : cases) {
    BarterGame game({c.rec});
    const std::string before = game.CharacterBytes();
    const RunResult run = RunBarterWith(game.dir.path(), "W1\r Q\rL");
    // The answer is echoed with its line end, and the message opens with an empty line of its own.
    EXPECT_NE(run.out.find("1\r\n" + c.message), std::string::npos) << c.what;
    EXPECT_EQ(game.CharacterBytes(), before) << c.what;
  }
}

TEST(BuyWeapon, NumbersOutsideTheListAreScolded) {
  BarterGame game({Character(kCaller, 300)});
  const std::string before = game.CharacterBytes();
  // Five answers are refused: 34 lies past the last weapon, 0 before the first, abc is no number,
  // the fourth is empty and the fifth has a blank after the 1. The ? brings no pause, so q follows
  // it directly.
  const RunResult run = RunBarterWith(game.dir.path(), "W34\r 0\r abc\r \r 1 \r ?\rq\rL");
  EXPECT_EQ(Count(run.out, std::string("\r\n^C6Press the right key, greenhorn!^C1\r\n"_w) + kPause),
            5u);
  // One list on entering, one after each of the five refusals and one for the question mark make
  // seven.
  EXPECT_EQ(Count(run.out, "of weapon to buy"), 7u);  // "?" shows the list again
  EXPECT_EQ(game.CharacterBytes(), before);
}

TEST(BuyEquipment, ShowsTwoPagesAndBuysByEquipmentNumber) {
  BarterGame game({Character(kCaller, 300)});
  // M turns to the second page, where 54 buys the bandanna; 1 then buys the saddle.
  const RunResult run = RunBarterWith(game.dir.path(), "EM\r54\r 1\r Q\rL");
  const std::string first_row = std::string(
      "\x1b[2J\r\n^C3 1:^C2 Saddle and Blanket      ^C7$40     "
      "^C3 2:^C2 Bridle and Bit          ^C7$15\r\n"_w);
  EXPECT_NE(run.out.find(first_row), std::string::npos);
  EXPECT_NE(run.out.find(std::string("^C325:^C2 Riding Horse            ^C7$50     "
                                     "^C326:^C2 Draft Horse             ^C7$40\r\n\r\n"_w)),
            std::string::npos);
  EXPECT_NE(run.out.find(std::string("\x1b[2J\r\n^C327:^C2 Wagon                   ^C7$100    "
                                     "^C328:^C2 Covered Wagon           ^C7$150\r\n"_w)),
            std::string::npos);
  EXPECT_NE(run.out.find(std::string("^C353:^C2 Cards                   ^C7$1      "
                                     "^C354:^C2 Bandanna                ^C7$1\r\n\r\n"_w)),
            std::string::npos);
  EXPECT_NE(run.out.find(std::string("^C3<^C2#^C3>^C1 of equipment to buy ^C3<^C2Q^C3>^C1uit to "
                                     "trading post ^C3<^C2?^C3>^C1Menu ^C3<^C2M^C3>^C1More\r\n"_w)),
            std::string::npos);
  EXPECT_EQ(Count(run.out, std::string("\r\n^C1Equipment bought.\r\n"_w) + kPause), 2u);
  const CharacterRecord after = game.Record(0);
  // Equipment numbers follow the 33 weapons in the item numbering, so 54 is stored as 87 and 1 as
  // 34.
  EXPECT_EQ(after.Inventory[1], 87);
  EXPECT_EQ(after.Inventory[2], 34);
  // 300 - 1 for the bandanna - 40 for the saddle.
  EXPECT_EQ(after.Cash, 259);
}

TEST(BuyEquipment, EachVisitStartsOnTheFirstPageAndRefusesAsWeaponsDo) {
  // One dollar less than the saddle costs.
  BarterGame game({Character(kCaller, 39)});
  const std::string before = game.CharacterBytes();
  // The first visit turns to page two and leaves. The second tries 55, one past the last number,
  // and then the saddle.
  const RunResult run = RunBarterWith(game.dir.path(), "EM\rQ\rE55\r 1\r Q\rL");
  // The first page is drawn on each of the two visits and again after each of the two refusals.
  EXPECT_EQ(Count(run.out, std::string("^C3 1:^C2 Saddle"_w)), 4u);
  // Seen once, on the first visit: the page turned to there is not remembered for the second.
  EXPECT_EQ(Count(run.out, std::string("^C327:^C2 Wagon"_w)), 1u);
  EXPECT_NE(run.out.find(std::string("55\r\n\r\n^C6Press the right key, greenhorn!^C1\r\n"_w)),
            std::string::npos);
  EXPECT_NE(run.out.find(std::string("1\r\n\r\n^C6You don't have enough cash for that!^C1\r\n"_w)),
            std::string::npos);
  EXPECT_EQ(game.CharacterBytes(), before);
}

TEST(SellItem, ListsTheSlotsWithWhatThePostPays) {
  // Item 2 costs 35 and brings 17, as half the price is rounded down; item 34 costs 40 and brings
  // 20.
  CharacterRecord rec = Character(kCaller, 10, {2, 0, 34});
  // Slot 12 is the right-hand entry of the sixth row, with nothing to its left.
  rec.Inventory[12] = 95;  // not in the catalogue
  rec.SpecialItems[1] = "Lucky silver dollar";
  BarterGame game({rec});
  const RunResult run = RunBarterWith(game.dir.path(), "SQ\rL");
  // Rows 3 to 5 are empty lines, and row 6 starts with 40 blanks because slot 11 is empty. The 15
  // line ends after it are rows 7 to 20 and the empty line above the cash. Goods outside the
  // catalogue are listed without a price.
  const std::string list =
      "\x1b[2J"s + std::string(" ^C31: ^C2Winchester .44 Carbine         ^C7 $17\r\n"_w) +
      std::string(" ^C33: ^C2Saddle and Blanket             ^C7 $20\r\n"_w) + "\r\n" + "\r\n" +
      "\r\n" +
      std::string(
          "                                        ^C312: ^C2Unknown goods                  \r\n"_w) +
      "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n" +
      std::string("^C3You have ^C2$10^C3 to spend.\r\n"_w) +
      std::string(
          "^C3<^C2#^C3>^C1 of item to sell ^C3<^C2Q^C3>^C1uit to trading post "
          "^C3<^C2?^C3>^C1Menu\r\n"_w);
  EXPECT_NE(run.out.find(list), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Lucky"), std::string::npos);
}

TEST(SellItem, AnEmptyInventoryShowsNone) {
  BarterGame game({Character(kCaller, 10)});
  const RunResult run = RunBarterWith(game.dir.path(), "SQ\rL");
  // The line end before <None> belongs to the last of the empty slot rows, which are written even
  // when there is nothing to list.
  EXPECT_NE(run.out.find(std::string("\r\n^C3<None>\r\n\r\n^C3You have"_w)), std::string::npos);
}

TEST(SellItem, SellsForHalfThePriceAndRefusesWhatCannotBeSold) {
  CharacterRecord rec = Character(kCaller, 10, {2, 0, 34});
  rec.Inventory[12] = 95;
  rec.SpecialItems[1] = "Lucky silver dollar";
  BarterGame game({Character(3, 1), rec});
  const std::string before = game.CharacterBytes();
  // Slot 1 sells, 2 is empty, 12 holds goods the trader refuses, 41 is one past the last slot and
  // 3 sells. Each of the five answers leads to a pause, which the blank after it ends.
  const RunResult run = RunBarterWith(game.dir.path(), "S1\r 2\r 12\r 41\r 3\r Q\rL");
  EXPECT_NE(run.out.find(std::string("1\r\n\r\n^C1Sold for $17.\r\n"_w) + kPause),
            std::string::npos);
  EXPECT_NE(
      run.out.find(std::string("2\r\n\r\n^C6There is nothing in that slot!^C1\r\n"_w) + kPause),
      std::string::npos);
  EXPECT_NE(run.out.find(std::string("12\r\n\r\n^C6The trader won't buy that!^C1\r\n"_w) + kPause),
            std::string::npos);
  EXPECT_NE(
      run.out.find(std::string("41\r\n\r\n^C6Press the right key, greenhorn!^C1\r\n"_w) + kPause),
      std::string::npos);
  EXPECT_NE(run.out.find(std::string("3\r\n\r\n^C1Sold for $20.\r\n"_w) + kPause),
            std::string::npos);
  const CharacterRecord after = game.Record(1);
  // 10 + 17 + 20; the three refusals in between cost and bring nothing.
  EXPECT_EQ(after.Cash, 47);
  EXPECT_EQ(after.Inventory[1], 0);
  EXPECT_EQ(after.Inventory[3], 0);
  // Refused goods stay in their slot.
  EXPECT_EQ(after.Inventory[12], 95);
  EXPECT_EQ(after.SpecialItems[1], "Lucky silver dollar");
  // The other caller's record, which comes first in the file, keeps its bytes.
  EXPECT_EQ(game.CharacterBytes().substr(0, kRecordSize), before.substr(0, kRecordSize));
  EXPECT_NE(run.out.find(Menu(47)), std::string::npos);
}

TEST(LookAtGoods, ShowsTheEquipmentPageAndTheCash) {
  CharacterRecord rec = Character(kCaller, 120, {0, 9});
  rec.SpecialItems[2] = "Lucky silver dollar";
  BarterGame game({rec});
  // G shows the goods, the blank ends the pause and L leaves from the menu.
  const RunResult run = RunBarterWith(game.dir.path(), "G L");
  const std::string page = "\x1b[2J"s + std::string("^C4Test BBS, WildNet @7^C3\r\n"_w) +
                           std::string("^C3User Number:^C2 12^C3 ^C3User Name:^C2 USER 12\r\n"_w) +
                           std::string("^C3Character Name:^C2 Doc 12\r\n"_w) +
                           std::string("^C7                        Equipment List\r\n\r\n"_w);
  EXPECT_NE(run.out.find(page), std::string::npos);
  EXPECT_NE(run.out.find(std::string("  ^C2Colt .45"_w)), std::string::npos);
  // Special items are shown on this page, unlike in the list of things to sell.
  EXPECT_NE(run.out.find(std::string("^C2Lucky silver dollar\r\n"_w)), std::string::npos);
  EXPECT_NE(
      run.out.find(std::string("^C3You have ^C2$120^C3 to spend.\r\n"_w) + kPause + Menu(120)),
      std::string::npos);
}

// Whichever file operation fails, the run ends with the error report and the character file
// holds either the old record or the whole trade.
TEST(BarterRecord, AFailedFileOperationEndsTheRunCleanly) {
  const std::vector<CharacterRecord> records = {Character(3, 1), Character(kCaller, 300)};
  long operations = 0;
  {
    // A run without faults comes first, to count the file operations of this script; each of them
    // is then made to fail in turn.
    BarterGame game(records);
    // The counter runs on across tests, so the difference is taken. Starting after the game is set
    // up keeps the setup's own operations out of it.
    const long start = file_faults::OperationCount();
    ASSERT_EQ(RunBarterWith(game.dir.path(), "W1\r Q\rL").code, kExitNormal);
    operations = file_faults::OperationCount() - start;
  }
  // Without this check, a count of zero would let the loop below pass without testing anything.
  ASSERT_GT(operations, 3);
  // The record after the whole trade: 300 - 40 in cash and weapon 1 in the first slot.
  CharacterRecord bought = Character(kCaller, 260, {1});
  const std::string traded = FileOf({records[0], bought});
  for (long k = 1; k <= operations; ++k) {
    // Each fault gets a fresh directory, so what one failed run leaves behind cannot affect the
    // next.
    BarterGame game(records);
    const std::string old_bytes = game.CharacterBytes();
    // The fault is set after the setup and the reading of old_bytes, so that it strikes within the
    // run.
    file_faults::FailOperation(k);
    const RunResult run = RunBarterWith(game.dir.path(), "W1\r Q\rL");
    // Zero turns the fault off again before the checks below read the file.
    file_faults::FailOperation(0);
    EXPECT_EQ(run.code, kExitIoError) << "operation " << k;
    EXPECT_TRUE(run.out.ends_with("\r\n")) << "operation " << k;
    EXPECT_NE(run.out.find("I/O error: cannot "), std::string::npos) << "operation " << k;
    // Cash without the weapon, or the weapon without the payment, would match neither.
    EXPECT_TRUE(game.CharacterBytes() == old_bytes || game.CharacterBytes() == traded)
        << "operation " << k;
  }
}

// Input that lets the test act before a given byte is read, as another program would
// between two key presses.
class HookedSource : public ByteSource {
 public:
  // before_byte counts from 0 within the script: 1 runs the hook after the first byte has been
  // read and before the second is.
  HookedSource(std::string script, size_t before_byte, std::function<void()> hook)
      : script_(std::move(script)), before_(before_byte), hook_(std::move(hook)) {}
  int Read(int) override {
    // exchange empties hook_ before calling it, so it runs once even if Read is called again at
    // the same position.
    if (pos_ == before_ && hook_) std::exchange(hook_, nullptr)();
    if (pos_ >= script_.size()) return kEnd;
    // The cast keeps bytes from 0x80 up from becoming negative numbers.
    return static_cast<unsigned char>(script_[pos_++]);
  }
  // True at the end of the script as well, where the next Read reports the end instead of waiting.
  bool Ready() override { return true; }

 private:
  std::string script_;
  size_t pos_ = 0;
  size_t before_;
  std::function<void()> hook_;
};

// Puts the context together by hand so that the line reads from a HookedSource. The context refers
// to these local objects, which have to live until the run is over.
RunResult RunHooked(const std::filesystem::path& dir, std::string script, size_t before_byte,
                    std::function<void()> hook) {
  HookedSource in(std::move(script), before_byte, std::move(hook));
  testing::StringSink out;
  Line line(in, out);
  testing::ManualClock clock;
  testing::FakeLauncher launcher;
  testing::MemoryScreen screen;
  Context ctx{line, clock, launcher, screen, dir};
  const int code = RunGuarded(ctx, RunBarter);
  // Output still held by the line has to reach the sink before it is copied into the result.
  line.Flush();
  return {code, out.out};
}

TEST(BarterRecord, AChangeMadeMeanwhileByAnotherProgramIsKept) {
  BarterGame game({Character(3, 1), Character(kCaller, 300)});
  // The hook runs once W has been read and before the 1 arrives, so the file changes after the
  // post has shown the caller 300.
  const RunResult run = RunHooked(game.dir.path(), "W1\r Q\rL", 1, [&] {
    CharacterRecord edited = game.Record(1);
    edited.Strength = 9;
    edited.CharacterName = "Edited";
    edited.Cash = 500;
    edited.Inventory[1] = 48;
    // The other record is written back as it was, so that the caller's stays second in the file.
    testing::WriteFile(game.dir / "G7.DAT", FileOf({Character(3, 1), edited}));
  });
  EXPECT_EQ(run.code, kExitNormal);
  const CharacterRecord after = game.Record(1);
  EXPECT_EQ(after.Strength, 9);
  EXPECT_EQ(after.CharacterName, "Edited");
  // 500 - 40: the price comes off the cash now in the file, not off the 300 shown at the start.
  EXPECT_EQ(after.Cash, 460);
  EXPECT_EQ(after.Inventory[1], 48);
  // Slot 1 was free when the run began but has been filled since, so the rifle goes into slot 2.
  EXPECT_EQ(after.Inventory[2], 1);
  EXPECT_NE(run.out.find(Menu(460)), std::string::npos);
}

TEST(BarterRecord, ARecordDeletedMeanwhileIsNotWrittenAgain) {
  BarterGame game({Character(kCaller, 300, {2})});
  std::string deleted;
  // The record is deleted after S has been read and before the slot number is typed.
  const RunResult run = RunHooked(game.dir.path(), "S1\r Q\rL", 1, [&] {
    CharacterRecord gone = game.Record(0);
    // A deleted record keeps its place in the file with user number 0, so the search by number no
    // longer finds it.
    gone.UserNumber = 0;
    deleted = FileOf({gone});
    testing::WriteFile(game.dir / "G7.DAT", deleted);
  });
  EXPECT_EQ(run.code, kExitNormal);
  // After the pause the run ends by itself: no menu is drawn and the rest of the script goes
  // unused.
  EXPECT_TRUE(run.out.ends_with(
      std::string("1\r\n\r\n^C6Your character is no longer on file. Nothing was traded.^C1\r\n"_w) +
      kPause + std::string("^C0\r\n"_w)));
  // Neither the sale nor the old user number may be written back.
  EXPECT_EQ(game.CharacterBytes(), deleted);
}

}  // namespace
}  // namespace dwx::barter_test
