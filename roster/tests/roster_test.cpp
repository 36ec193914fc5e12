// The roster bulletin and the sheet as files: golden files for the screen formats, HTML a
// parser reads, JSON that loads, the orders, and what the command line refuses.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/file.h"
#include "roster/tests/roster_fixture.h"

namespace dwx {
namespace {

using testing::CommandOutput;
using testing::ReadFile;
using testing::SmallGame;
using testing::WriteFile;

// Lies in the source tree, so updated golden files land where they are kept, not in a build
// directory.
const std::filesystem::path kGolden = std::filesystem::path(DWX_SOURCE_DIR) / "roster/tests/golden";

// The output equals the golden file; DWX_UPDATE_GOLDEN=1 writes it instead.
void ExpectGolden(const std::string& output, const std::string& name) {
  // Only the variable's presence counts, so "0" turns updating on too. The comparison below still
  // runs and reads back what was just written.
  if (std::getenv("DWX_UPDATE_GOLDEN")) WriteFile(kGolden / name, output);
  EXPECT_EQ(output, ReadFile(kGolden / name)) << name;
}

// User 12 is the rider whose name and special item hold control bytes, so the sheet files also fix
// how those are shown.
TEST(Roster, ScreenFormatsMatchTheirGoldenFiles) {
  SmallGame game;
  for (const char* format : {"ans", "asc", "utf8"}) {
    ExpectGolden(game.Output({"--league", "--sort", "cash", "--format", format}),
                 std::string("league_by_cash.") + format);
    ExpectGolden(game.Output({"--sheet", "12", "--format", format}),
                 std::string("sheet.") + format);
  }
}

TEST(Roster, EveryLineFitsEightyColumnsAndEndsInCrLf) {
  SmallGame game;
  for (const char* format : {"asc", "utf8"}) {
    const std::string out = game.Output({"--league", "--format", format});
    size_t start = 0;
    while (start < out.size()) {
      const size_t end = out.find("\r\n", start);
      // A last line without CR LF stops the test here; going on with npos would spoil the
      // arithmetic on start.
      ASSERT_NE(end, std::string::npos) << "unended last line";
      const std::string line = out.substr(start, end - start);
      EXPECT_EQ(line.find('\n'), std::string::npos);
      size_t columns = 0;  // UTF-8: count the characters
      // Continuation bytes have the form 10xxxxxx and are not counted. A line-drawing character
      // stored as E2 94 80 adds 1 + 0 + 0, one column.
      for (unsigned char c : line) columns += (c & 0xC0) != 0x80;
      // At most 79 columns, because a line that fills column 80 would wrap on a terminal.
      EXPECT_LT(columns, 80u) << line;
      start = end + 2;
    }
  }
}

TEST(Roster, TextsFromTheFileCannotControlTheTerminal) {
  SmallGame game;
  const std::string ans = game.Output({"--format", "ans"});
  EXPECT_NE(ans.find("Billy \\x1B[2Jthe Kid"), std::string::npos);
  // ANSI output has escape sequences of its own, so only the clear screen from the rider's name is
  // looked for. Plain output should have none, which is why the sheet below is checked byte by
  // byte.
  EXPECT_EQ(ans.find("\x1b[2J"), std::string::npos);
  const std::string sheet = game.Output({"--sheet", "12", "--format", "asc"});
  EXPECT_NE(sheet.find("Lucky \\x034coin"), std::string::npos);
  for (unsigned char c : sheet) EXPECT_TRUE(c >= 32 || c == '\r' || c == '\n') << int(c);
}

// Ties, and riders without the skill asked for, fall back to the order of names. Hand Guns is
// skill 11: doc has 8 and Billy 7, then Annie and Calamity follow by name. For skill 20 only Billy
// has a level, 9, so he leads and the other three follow by name.
TEST(Roster, OrdersByNameCashOrSkill) {
  SmallGame game;
  const struct {
    std::vector<std::string> sort;
    std::vector<std::string> order;
  } cases[] = {
      {{}, {"Annie", "Billy", "Calamity", "doc"}},                  // by name, in any case
      {{"--sort", "cash"}, {"Annie", "Billy", "Calamity", "doc"}},  // 950, 950 by name, 420, -15
      {{"--sort", "hand guns"}, {"doc", "Billy", "Annie", "Calamity"}},
      {{"--sort", "20"}, {"Billy", "Annie", "Calamity", "doc"}},  // Quick Draw
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.sort;
    args.insert(args.end(), {"--format", "asc"});
    const std::string out = game.Output(args);
    size_t at = 0;
    for (const std::string& name : c.order) {
      // The search starts at the previous name's place, so a name that comes too early is not
      // found. The blanks on both sides keep it from matching inside a longer word.
      const size_t found = out.find(" " + name + " ", at);
      ASSERT_NE(found, std::string::npos) << name << " after " << at << "\n" << out;
      at = found;
    }
    EXPECT_EQ(out.find("Gone West"), std::string::npos) << "a free slot is no rider";
    EXPECT_EQ(out.find("Red Mesa Rose"), std::string::npos) << "only this BBS without --league";
  }
}

TEST(Roster, HtmlIsOnePageAParserReadsWithEveryName) {
  SmallGame game;
  const std::string html = game.Output({"--league", "--format", "html"});
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find(" src="), std::string::npos) << "self-contained";
  const std::string names =
      CommandOutput({"xmllint", "--html", "--xpath", "//td[@class=\"name\"]/text()", "-"}, html);
  for (const char* name : {"Calamity Jane", "Billy \\x1B[2Jthe Kid", "doc holliday",
                           "Annie &lt;Oakley&gt; &amp; Co", "Red Mesa Rose"}) {
    EXPECT_NE(names.find(name), std::string::npos) << name << "\n" << names;
  }
  const std::string sections =
      CommandOutput({"xmllint", "--html", "--xpath", "//h3/text()", "-"}, html);
  EXPECT_NE(sections.find("Dusty Gulch, WildNet @5"), std::string::npos) << sections;
  EXPECT_NE(sections.find("Node 7, WildNet @7"), std::string::npos) << sections;
  const std::string sheet = game.Output({"--sheet", "handle 12", "--format", "html"});
  EXPECT_NE(CommandOutput({"xmllint", "--html", "--xpath", "string(//pre[3])", "-"}, sheet)
                .find("Lucky \\x034coin"),
            std::string::npos);
}

TEST(Roster, JsonLoadsWithTheCharactersAndTheirExactTexts) {
  SmallGame game;
  const std::string json = game.Output({"--league", "--sort", "cash", "--format", "json"});
  EXPECT_EQ(CommandOutput(
                {"jq", "-r", ".bbses[0].characters[] | \"\\(.rank) \\(.name) \\(.cash)\""}, json),
            "1 Annie <Oakley> & Co 950\n2 Billy \x1b[2Jthe Kid 950\n3 Calamity Jane 420\n"
            "4 doc holliday -15\n");
  EXPECT_EQ(CommandOutput({"jq", "-r",
                           ".bbses[1] | \"\\(.node) \\(.own) \\(.characters[0].skills[0].name)\""},
                          json),
            "7 false Agriculture\n");
  const std::string sheet = game.Output({"--sheet", "12", "--format", "json"});
  EXPECT_EQ(CommandOutput({"jq", "-r",
                           "[.name, .special_items[0], .equipment[1], .skills[0].name, "
                           ".pages[2].page] | join(\"|\")"},
                          sheet),
            "Billy \x1b[2Jthe Kid|Lucky \x03"
            "4coin|Spurs|Hand Guns|equipment\n");
}

TEST(Roster, OutputFileIsReplacedWholeAndNothingElseIsWritten) {
  SmallGame game;
  WriteFile(game.dir / "bulletin.ans", "old");
  const std::string dat = ReadFile(game.dir / "G5.DAT");
  ASSERT_EQ(game.Run({"--output", "bulletin.ans"}), 0);
  EXPECT_NE(ReadFile(game.dir / "bulletin.ans").find("Calamity Jane"), std::string::npos);
  EXPECT_EQ(ReadFile(game.dir / "G5.DAT"), dat);
  // No temporary file may be left beside the finished one.
  for (const auto& entry : std::filesystem::directory_iterator(game.dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
  }
  // A directory that cannot take the file: the old bulletin stays, the run fails.
  std::filesystem::create_directory(game.dir / "ro");
  WriteFile(game.dir / "ro" / "b.ans", "old");
  // Without write permission on the directory no new file can be made in it.
  chmod((game.dir / "ro").c_str(), 0555);
  // Root is not held back by permission bits, so the failure could not be brought about.
  if (geteuid() != 0) {
    EXPECT_EQ(game.Run({"--output", "ro/b.ans"}), 2);
    EXPECT_EQ(ReadFile(game.dir / "ro" / "b.ans"), "old");
  }
  // Write permission is given back so that the directory's contents can be deleted again.
  chmod((game.dir / "ro").c_str(), 0755);
}

TEST(Roster, AFailureAtAnyStepLeavesTheOldBulletin) {
  // The bulletin goes into its file as it is made, from the start of the run: whichever file
  // operation fails, the old bulletin stays whole and no temporary is left.
  SmallGame game;
  WriteFile(game.dir / "bulletin.ans", "old");
  file_faults::Reset();
  ASSERT_EQ(game.Run({"--league", "--output", "new.ans"}), 0);
  const long steps = file_faults::OperationCount();
  const std::string whole = ReadFile(game.dir / "new.ans");
  for (long k = 1; k <= steps; ++k) {
    file_faults::Reset();
    file_faults::FailOperation(k);
    const int code = game.Run({"--league", "--output", "bulletin.ans"});
    file_faults::Reset();
    const std::string now = ReadFile(game.dir / "bulletin.ans");
    if (now == "old") {
      EXPECT_NE(code, 0) << "step " << k;
    } else {
      EXPECT_EQ(now, whole) << "step " << k;
    }
    for (const auto& entry : std::filesystem::directory_iterator(game.dir.path())) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "step " << k;
    }
    WriteFile(game.dir / "bulletin.ans", "old");
  }
}

TEST(Roster, ShowsEachRecordAsItStandsWhenItsTurnComes) {
  // The order is read first. Then a shorter file takes the old one's place: Annie, whose place
  // it no longer holds, and Billy, deleted, are left out; Calamity Jane, richer and of another
  // race since, is shown as she then stands, in her place of the first read.
  SmallGame game;
  RosterOrder by_cash;
  ASSERT_TRUE(ParseRosterOrder("cash", by_cash));
  RosterRiders riders(game.dir / "G5.DAT", by_cash);
  const CharacterRecord gone = testing::Rider(0, "Gone West", "American", 1);
  WriteFile(game.dir / "G5.DAT",
            testing::RecordsBytes({testing::Rider(3, "Calamity Jane", "Sioux", 5000), gone, gone,
                                   testing::Rider(40, "doc holliday", "Mexican", -15)}));
  std::vector<std::string> shown;
  for (RosterEntry e; riders.Next(e);) {
    shown.push_back(e.name + " " + e.race + " " + std::to_string(e.cash));
  }
  EXPECT_EQ(shown,
            (std::vector<std::string>{"Calamity Jane Sioux 5000", "doc holliday Mexican -15"}));
}

TEST(Roster, SheetOfAnUnknownUserOrMissingConfigNeedsTheSysop) {
  SmallGame game;
  EXPECT_EQ(game.Run({"--sheet", "99"}), kExitAttention);
  EXPECT_EQ(game.Run({"--sheet", "Nobody"}), kExitAttention);
  // Without its configuration even a plain roster run must end in kExitAttention.
  std::filesystem::remove(game.dir / "DWX.CFG");
  EXPECT_EQ(game.Run({}), kExitAttention);
}

TEST(Roster, CommandLineRefusals) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--bogus"},
                                             {"--format", "pdf"},
                                             {"--sort", "wealth"},
                                             {"--sort"},
                                             {"--sheet", "1", "--league"},
                                             {"stray"}}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(ParseRosterOptions(args))) << args[0];
  }
  // Covers both ways to give a value, after = and as the next word, and the short -o. The skill
  // name has to resolve to its number, 20.
  const auto ok = ParseRosterOptions({"--format=json", "--sort=Quick Draw", "-o", "x"});
  ASSERT_TRUE(std::holds_alternative<RosterOptions>(ok));
  EXPECT_EQ(std::get<RosterOptions>(ok).order.skill, 20);
}

}  // namespace
}  // namespace dwx
