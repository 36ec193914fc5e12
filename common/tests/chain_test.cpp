#include "common/chain.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/console.h"
#include "common/drop_file.h"
#include "platform/exit.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::Session;
using testing::TempDir;
using testing::WriteFile;

TEST(ParseChainText, Lines) {
  // Longer than the 30 characters a character record keeps for a user name; the parser must still
  // return it whole.
  const std::string forty = "Wyatt Berry Stapp Earp of Tombstone, AZT";
  ASSERT_EQ(forty.size(), 40u);
  struct Case {
    std::string text;
    int16_t number;
    std::string name;
  };
  // Blanks and tabs before the number are skipped, a sign is accepted and the rest of the first
  // line is ignored. A missing second line gives an empty name, and a name of 300 characters is
  // cut to 255.
  const Case cases[] = {
      {"17\nJoe Smith\n", 17, "Joe Smith"},
      {"17\r\nJoe Smith\r\n", 17, "Joe Smith"},
      {"17\r\nJoe Smith\r\nmore\r\nlines\r\n", 17, "Joe Smith"},
      {"17\rJoe Smith\rJoe\r", 17, "Joe Smith"},  // CR line ends
      {"   42 and the rest\nDoc\n", 42, "Doc"},
      {"\t 8\nDoc", 8, "Doc"},
      {"+5\nA\n", 5, "A"},
      {"-3\nA\n", -3, "A"},
      {"32767\n\n", 32767, ""},
      {"-32768\n  Padded Name  \n", -32768, "  Padded Name  "},
      {"7", 7, ""},
      {"7\n" + forty + "\n", 7, forty},
      {"7\n" + std::string(300, 'n') + "\n", 7, std::string(255, 'n')},
  };
  for (const auto& c : cases) {
    const auto info = ParseChainText(c.text);
    ASSERT_TRUE(info.has_value()) << c.text;
    EXPECT_EQ(info->ChainUserNumber, c.number) << c.text;
    EXPECT_EQ(info->ChainUserName, c.name) << c.text;
  }
}

// One step outside the 16-bit range, 32768 or -32769, is refused and not wrapped; so is a first
// line with no digits where the number should start.
TEST(ParseChainText, NoWholeNumber) {
  for (const char* text : {"", "\nJoe\n", "abc\nJoe\n", "-\nJoe", "  \nJoe", "x17\nJoe",
                           "32768\nJoe", "-32769\nJoe", "99999999999999999999\nJoe"}) {
    EXPECT_FALSE(ParseChainText(text).has_value()) << text;
  }
}

// One reader, two starts: the start without -D takes CHAIN.TXT as the game always took it (any
// 16-bit user number, the name as written); -D takes the BBS's caller only (1 to 32767) and trims
// the name, as for every drop file.
TEST(ChainTxtStarts, WithoutDAnySixteenBitNumberAndTheNameAsWrittenWithDACallerTrimmed) {
  TempDir dir;
  struct Case {
    const char* text;
    std::optional<int16_t> without_d;  // the number the start without -D takes, if any
    const char* name_without_d;
    bool taken_with_d;
    const char* name_with_d;
  };
  // The rows with 0 and -32768 separate the two starts: both are valid 16-bit numbers but no
  // caller of the BBS.
  const Case cases[] = {
      {"5\r\n  Tex Ritter \t\r\n", 5, "  Tex Ritter \t", true, "Tex Ritter"},
      {"0\r\nFREE\r\n", 0, "FREE", false, ""},
      {"-32768\r\n LOW\r\n", -32768, " LOW", false, ""},
      {"32767\r\nHIGH \r\n", 32767, "HIGH ", true, "HIGH"},
      {"32768\r\nOVER\r\n", std::nullopt, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<ChainInfo> without_d = ParseChainText(c.text);
    // An ASSERT, because the rows below read the optional on the strength of this match.
    ASSERT_EQ(without_d.has_value(), c.without_d.has_value());
    if (without_d) {
      EXPECT_EQ(without_d->ChainUserNumber, *c.without_d);
      EXPECT_EQ(without_d->ChainUserName, c.name_without_d);
    }
    WriteFile(dir / "CHAIN.TXT", c.text);
    try {
      const DropFileFacts with_d = ReadDropFile(dir / "CHAIN.TXT");
      // Each outcome checks the flag, so an unexpected success fails here and an unexpected
      // refusal fails in the handler.
      EXPECT_TRUE(c.taken_with_d);
      EXPECT_EQ(with_d.user_number, *c.without_d);
      EXPECT_EQ(with_d.handle, c.name_with_d);
    } catch (const DropFileError& e) {
      EXPECT_FALSE(c.taken_with_d) << e.message;
    }
  }
}

class ReadChainFileTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration: the directory first, then the session in
  // it, then the console on the session's context. Reordering the fields would break this.
  ReadChainFileTest() : session(dir.path()), con(session.ctx) {
    // The directory is lower case while ChainPath is in capitals, so each test that finds its file
    // also relies on a lookup that ignores case.
    std::filesystem::create_directory(dir / "bbs");
    cfg.ChainPath = "BBS";
  }
  TempDir dir;
  Session session;
  Console con;
  ConfigRecord cfg;
};

TEST_F(ReadChainFileTest, ReadsFromChainPath) {
  WriteFile(dir / "bbs" / "chain.txt", "12\r\nBilly Bonney\r\n0\r\n");
  const ChainInfo info = ReadChainFile(con, cfg);
  EXPECT_EQ(info.ChainUserNumber, 12);
  EXPECT_EQ(info.ChainUserName, "Billy Bonney");
  EXPECT_EQ(session.Output(), "");
}

// With CR alone ending lines, the name must stop at the second CR and not run on into the lines
// after it.
TEST_F(ReadChainFileTest, CrLineEndsKeepTheHandle) {
  WriteFile(dir / "bbs" / "CHAIN.TXT", "12\rBILLY BONNEY\rBilly Bonney\r21\r");
  const ChainInfo info = ReadChainFile(con, cfg);
  EXPECT_EQ(info.ChainUserNumber, 12);
  EXPECT_EQ(info.ChainUserName, "BILLY BONNEY");
}

// The file holds another caller, 12, so a result of 77 shows that the session takes precedence.
TEST_F(ReadChainFileTest, TheCallerOfADropFileSessionComesFromTheSession) {
  session.ctx.session.from_drop_file = true;
  session.ctx.session.user_number = 77;
  session.ctx.session.handle = "FROM DOOR32";
  WriteFile(dir / "bbs" / "CHAIN.TXT", "12\nBILLY\n");
  const ChainInfo info = ReadChainFile(con, cfg);
  EXPECT_EQ(info.ChainUserNumber, 77);
  EXPECT_EQ(info.ChainUserName, "FROM DOOR32");
}

TEST_F(ReadChainFileTest, MissingFileTellsTheCallerAndEnds) {
  WriteFile(dir / "CHAIN.TXT", "12\r\nIn the wrong place\r\n");
  try {
    ReadChainFile(con, cfg);
    FAIL() << "no end of the program";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, kExitNoInput);
  }
  EXPECT_EQ(session.Output(),
            "\x03"
            "6No CHAIN.TXT. Please inform sysop.\r\n"
            "\x03"
            "6Please wait...Returning to BBS....\r\n");
}

TEST_F(ReadChainFileTest, FirstLineWithoutANumberIsAReadError) {
  WriteFile(dir / "bbs" / "CHAIN.TXT", "guest\r\nBilly\r\n");
  try {
    ReadChainFile(con, cfg);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.op, "read");
    // Searches for the name within the path, as the directory in front of it differs from run to
    // run.
    EXPECT_NE(e.file.find("CHAIN.TXT"), std::string::npos);
  }
}

}  // namespace
}  // namespace dwx
