// The sheet pages, byte for byte.

#include "common/sheet.h"

#include <gtest/gtest.h>

#include <string>

#include "common/console.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::Session;
using testing::TempDir;

// "^C" and a digit in an expected text become the colour code, as the screens are documented.
std::string W(std::string_view text) {
  // Only a full "^C" plus digit is converted, and ++i steps over the 'C' while the digit is copied
  // by the next pass. "^C212" thus becomes \x03 followed by "212": colour 2, then the number 12.
  // The test i + 2 < text.size() keeps the look-ahead inside the text, so a lone "^C" at its end
  // stays as it is.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '^' && i + 2 < text.size() && text[i + 1] == 'C' && text[i + 2] >= '0' &&
        text[i + 2] <= '9') {
      out += '\x03';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Blanks(size_t n) { return std::string(n, ' '); }
const std::string kCls = "\x1b[2J";
const std::string kEol = "\r\n";

// The ANSI sequence takes the row first, so the arguments are swapped: Goto(31, 5) gives ESC
// [5;31H.
std::string Goto(int x, int y) {
  return "\x1b[" + std::to_string(y) + ";" + std::to_string(x) + "H";
}

// Gives each test a fresh default character and a console whose output can be read back. Tests
// change rec and then call a page. Those that change skills must call ComputeDerived again, since
// the constructor's call saw the unchanged record.
class SheetTest : public ::testing::Test {
 protected:
  SheetTest() : session(dir.path()), con(session.ctx) {
    cfg.BbsName = "Dusty Trails";
    cfg.NetworkName = "WestNet";
    cfg.NetworkNode = "123";
    MakeDefaultCharacter(rec, 5, "Joe Smith");
    ComputeDerived(rec, roll);
  }

  // The user number and user name are fixed text here, so a test that changes UserNumber cannot
  // use this. The character name is read from rec at the time of the call and stays outside W,
  // which would turn a "^C1" in it into a colour code.
  std::string Head() const {
    return W("^C4Dusty Trails, WestNet @123^C3") + kEol +
           W("^C3User Number:^C2 5^C3 ^C3User Name:^C2 Joe Smith") + kEol +
           W("^C3Character Name:^C2 ") + rec.CharacterName + kEol;
  }

  std::string Equipment() {
    EquipmentPage(con, cfg, rec);
    return session.Output();
  }

  // The equipment body of a page without its first two lines.
  std::string EquipmentRows() {
    // The page must be the first thing in the output, as the top is compared from offset 0. What
    // is cut off is the clear screen, the three head lines, the title and the empty line below it.
    const std::string page = Equipment();
    const std::string top = kCls + Head() + W("^C7") + Blanks(24) + "Equipment List" + kEol + kEol;
    EXPECT_EQ(page.substr(0, top.size()), top);
    return page.substr(top.size());
  }

  // Members are built in the order they are declared: session needs the path of dir, and con needs
  // session.ctx, so these three must keep their order.
  TempDir dir;
  Session session;
  Console con;
  ConfigRecord cfg;
  CharacterRecord rec;
  RollModifiers roll{};
};

// Height and Weight are empty by default, yet their blanks remain, which is why two blanks stand
// between the code after "Height:" and the next label.
TEST_F(SheetTest, StatsPageOfTheDefaultCharacter) {
  StatsPage(con, cfg, rec);
  const std::string expected =
      kCls + Head() +
      W("^C3Skill Points:^C2 1000 ^C3Generation Points:^C2 40 ^C3Damage Points:^C2 3 ^C3Wounds:^C2 "
        "0") +
      kEol +
      W("^C3Strength:^C2 1 ^C3Agility: ^C21^C3 Intelligence:^C2 1 ^C3Concentration:^C2 1 "
        "^C3Charisma:^C2 1") +
      kEol + W("^C3Age:^C2 0 ^C3Race:^C2 American ^C3Height:^C2  ^C3Weight:^C2 ") + kEol +
      W("^C3Cash:^C2 300 ^C3Languages: ^C2English^C2.") + kEol;
  EXPECT_EQ(session.Output(), expected);
}

TEST_F(SheetTest, StatsPageValuesAndNegatives) {
  rec.UserNumber = -7;
  rec.CharacterName = "Kid ^C1 Curry";  // text from a file is never turned into colour codes
  rec.Strength = 15;
  rec.Wounds = -2;
  rec.Age = 31;
  rec.Height = "5'10\"";
  rec.Weight = "160 lbs";
  StatsPage(con, cfg, rec);
  const std::string out = session.Output();
  EXPECT_NE(out.find(W("^C3User Number:^C2 -7^C3 ")), std::string::npos);
  // The name is joined on outside W so that its "^C1" is expected as three plain characters.
  EXPECT_NE(out.find(W("^C3Character Name:^C2 ") + "Kid ^C1 Curry" + kEol), std::string::npos);
  EXPECT_NE(out.find(W(" ^C3Wounds:^C2 -2") + kEol), std::string::npos);
  EXPECT_NE(out.find(W("^C3Strength:^C2 15 ")), std::string::npos);
  EXPECT_NE(
      out.find(W("^C3Age:^C2 31 ^C3Race:^C2 American ^C3Height:^C2 5'10\" ^C3Weight:^C2 160 lbs") +
               kEol),
      std::string::npos);
}

// The code before the second language depends on the first: with both there is " and " between
// them, with only the first a bare colour code follows, and with neither just the code and the
// full stop are left.
TEST_F(SheetTest, LanguagePhrase) {
  struct Case {
    const char* first;
    const char* second;
    const char* phrase;
  };
  const Case cases[] = {
      {"English", "Spanish", "^C2English and Spanish"},
      {"English", "", "^C2English^C2"},
      {"", "Spanish", "^C2Spanish"},
      {"", "", "^C2"},
  };
  for (const auto& c : cases) {
    rec.Languages[1] = c.first;
    rec.Languages[2] = c.second;
    session.out.out.clear();
    StatsPage(con, cfg, rec);
    const std::string out = session.Output();
    const std::string last = W("^C3Cash:^C2 300 ^C3Languages: ") + W(c.phrase) + "." + kEol;
    // Without this check a page shorter than the expected line would make the unsigned subtraction
    // below wrap round.
    ASSERT_GE(out.size(), last.size());
    EXPECT_EQ(out.substr(out.size() - last.size()), last) << c.first << "/" << c.second;
  }
}

const std::string kSkillsHeading =
    "^C3Skills:                     Skill Bonus:   Penalty/Bonus:   Roll Modifier:";

TEST_F(SheetTest, SkillsPageOfTheDefaultCharacterIsTheHeadingOnly) {
  SkillsPage(con, cfg, rec, roll);
  EXPECT_EQ(session.Output(), kCls + Head() + W(kSkillsHeading) + kEol);
}

// Status 1 and 2 are listed, status 3 is not. Skill 18 is set before skill 3 to show that the
// order is by skill number, and rows count listed skills from row 5. The roll modifier here is one
// above bonus plus penalty: 12 + 2 + 1 = 15 and 4 - 1 + 1 = 4.
TEST_F(SheetTest, SkillsPageListsHadSkillsInOrder) {
  rec.SkillStatus[18] = 2;
  rec.SkillBonus[18] = 4;
  rec.PenaltyBonus[18] = -1;
  rec.SkillStatus[3] = 1;
  rec.SkillBonus[3] = 12;
  rec.PenaltyBonus[3] = 2;
  rec.SkillStatus[7] = 3;  // neither bought nor natural: not listed
  rec.SkillBonus[7] = 9;
  ComputeDerived(rec, roll);
  SkillsPage(con, cfg, rec, roll);
  const std::string expected =
      kCls + Head() + W(kSkillsHeading) + kEol + Goto(1, 5) + W("^C1Archery                 ") +
      Goto(31, 5) + W("^C212") + Goto(48, 5) + W("^C52") + Goto(65, 5) + W("^C715") + kEol +
      Goto(1, 6) + W("^C1Lockpicking/Safecracking") + Goto(31, 6) + W("^C24") + Goto(48, 6) +
      W("^C5-1") + Goto(65, 6) + W("^C74") + kEol;
  EXPECT_EQ(session.Output(), expected);
}

TEST_F(SheetTest, SkillsPastRow25AreWrittenUnpositioned) {
  for (int i = 1; i <= 22; ++i) {
    rec.SkillStatus[i] = 1;
    rec.SkillBonus[i] = static_cast<int16_t>(i);
  }
  ComputeDerived(rec, roll);
  SkillsPage(con, cfg, rec, roll);
  const std::string out = session.Output();
  // The 21st listed skill stands on row 25, the 22nd follows the line end unpositioned.
  const std::string row21 = Goto(1, 25) + W("^C1Reading/Writing         ") + Goto(31, 25) +
                            W("^C221") + Goto(48, 25) + W("^C50") + Goto(65, 25) + W("^C722") +
                            kEol;
  // Without positions the columns run together, with nothing but the colour codes between name,
  // 22, 0 and 23.
  const std::string row22 = W("^C1Rifles and Shotguns     ^C222^C50^C723") + kEol;
  EXPECT_EQ(out.substr(out.size() - row21.size() - row22.size()), row21 + row22);
  size_t sequences = 0;
  for (size_t p = out.find("\x1b["); p != std::string::npos; p = out.find("\x1b[", p + 1))
    ++sequences;
  EXPECT_EQ(sequences, 1u + 21u * 4u);  // the clear screen and four positions for each of 21 rows
  EXPECT_EQ(out.find(Goto(1, 26)), std::string::npos);
  EXPECT_EQ(out.find(Goto(31, 26)), std::string::npos);
}

// Forty slots make 20 rows of two. An empty left cell still writes its 31 blanks, an empty right
// cell writes nothing. The three rows of 33 blanks belong to the special items.
TEST_F(SheetTest, EquipmentPageOfTheDefaultCharacter) {
  std::string expected;
  for (int r = 0; r < 20; ++r) expected += Blanks(31) + kEol;
  expected += Blanks(33) + kEol + Blanks(33) + kEol + Blanks(33) + kEol;
  expected += W("^C3<None>") + kEol + kEol;
  EXPECT_EQ(EquipmentRows(), expected);
}

// Odd slots are left cells and even ones right cells, so slot n is on row (n + 1) / 2. A left cell
// is 31 wide: weapon names are that long already, while the 23 of other equipment needs 8 more
// blanks. A right cell starts with two blanks and gets no such filling.
TEST_F(SheetTest, EquipmentCells) {
  rec.Inventory[1] = 34;   // equipment on the left: 23 characters and 8 blanks
  rec.Inventory[2] = 1;    // a weapon on the right
  rec.Inventory[3] = 33;   // the last weapon on the left: no extra blanks
  rec.Inventory[7] = 87;   // slot 7: the left cell of row 4, with empty rows before it kept
  rec.Inventory[10] = 88;  // beyond the catalogue: an empty slot
  rec.Inventory[11] = -3;  // negative: an empty slot
  rec.Inventory[40] = 60;
  const std::string rows = EquipmentRows();
  std::string expected;
  expected += W("^C2Saddle and Blanket") + Blanks(5) + Blanks(8) + W("  ^C2Henry .44 Rifle") +
              Blanks(16) + kEol;
  expected += W("^C2Bayonet") + Blanks(24) + kEol;
  expected += Blanks(31) + kEol;
  expected += W("^C2Bandanna") + Blanks(15) + Blanks(8) + kEol;
  expected += Blanks(31) + kEol;  // slots 9 and 10
  expected += Blanks(31) + kEol;  // slots 11 and 12
  for (int r = 7; r <= 19; ++r) expected += Blanks(31) + kEol;
  // Slot 39 is empty and slot 40 is the right cell of the last row: "Wagon" and 18 blanks make the
  // 23 of its catalogue entry.
  expected += Blanks(31) + W("  ^C2Wagon") + Blanks(18) + kEol;
  expected += Blanks(33) + kEol + Blanks(33) + kEol + Blanks(33) + kEol + kEol;
  EXPECT_EQ(rows, expected);
}

TEST_F(SheetTest, OnlyOutOfCatalogueSlotsShowNone) {
  rec.Inventory[1] = 88;
  rec.Inventory[2] = -1;
  rec.Inventory[40] = 32767;
  const std::string rows = EquipmentRows();
  const std::string none = W("^C3<None>") + kEol + kEol;
  EXPECT_EQ(rows.substr(rows.size() - none.size()), none);
  // Item names are written in colour 2, so no such code may occur in the rows. The digit is joined
  // on separately because in "\x032" it would be read as part of the hex escape.
  EXPECT_EQ(rows.find('\x03' + std::string("2")), std::string::npos);
}

TEST_F(SheetTest, SpecialItems) {
  rec.SpecialItems[2] = "Lasso";  // the only item: right cell of the first row, no <None>
  std::string rows = EquipmentRows();
  std::string specials =
      Blanks(33) + W("^C2Lasso") + kEol + Blanks(33) + kEol + Blanks(33) + kEol + kEol;
  EXPECT_EQ(rows.substr(rows.size() - specials.size()), specials);
  EXPECT_EQ(rows.find('\x03' + std::string("3<None>")), std::string::npos);

  // EquipmentRows expects the header at the start of the output, so the first page has to go
  // before the second is written.
  session.out.out.clear();
  const std::string thirty = "Grandpappy's lucky silver coin";
  ASSERT_EQ(thirty.size(), 30u);
  rec.SpecialItems[1] = thirty;
  rec.SpecialItems[2] = "";
  rec.SpecialItems[3] = "Knife";
  rec.SpecialItems[4] = "Map";
  rec.SpecialItems[5] = "Bible";  // row 3 has no right cell; its line ends with step 7's line end
  rows = EquipmentRows();
  // A left special item fills 33 columns: 30 for the name and 3 between the cells. "Knife"
  // therefore gets 25 + 3 blanks, and the 30 characters above get only the 3.
  specials = W("^C2") + thirty + Blanks(3) + kEol + W("^C2Knife") + Blanks(3 + 25) + W("^C2Map") +
             kEol + W("^C2Bible") + Blanks(28) + kEol + kEol;
  EXPECT_EQ(rows.substr(rows.size() - specials.size()), specials);
}

}  // namespace
}  // namespace dwx
