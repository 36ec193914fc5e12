#include "common/chain.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/console.h"
#include "platform/exit.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::Session;
using testing::TempDir;
using testing::WriteFile;

TEST(ParseChainText, Lines) {
  const std::string forty = "Wyatt Berry Stapp Earp of Tombstone, AZT";
  ASSERT_EQ(forty.size(), 40u);
  struct Case {
    std::string text;
    int16_t number;
    std::string name;
  };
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

TEST(ParseChainText, NoWholeNumber) {
  for (const char* text : {"", "\nJoe\n", "abc\nJoe\n", "-\nJoe", "  \nJoe", "x17\nJoe",
                           "32768\nJoe", "-32769\nJoe", "99999999999999999999\nJoe"}) {
    EXPECT_FALSE(ParseChainText(text).has_value()) << text;
  }
}

class ReadChainFileTest : public ::testing::Test {
 protected:
  ReadChainFileTest() : session(dir.path()), con(session.ctx) {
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

TEST_F(ReadChainFileTest, CrLineEndsKeepTheHandle) {
  WriteFile(dir / "bbs" / "CHAIN.TXT", "12\rBILLY BONNEY\rBilly Bonney\r21\r");
  const ChainInfo info = ReadChainFile(con, cfg);
  EXPECT_EQ(info.ChainUserNumber, 12);
  EXPECT_EQ(info.ChainUserName, "BILLY BONNEY");
}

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
    EXPECT_EQ(e.code, kExitNormal);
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
    EXPECT_NE(e.file.find("CHAIN.TXT"), std::string::npos);
  }
}

}  // namespace
}  // namespace dwx
