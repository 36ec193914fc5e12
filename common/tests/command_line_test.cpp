#include "common/command_line.h"

#include <gtest/gtest.h>

#include <variant>

#include "testing/session.h"

namespace dwx {
namespace {

using testing::TempDir;
using testing::WriteFile;

// A refusal is recorded as a test failure with its text, and a default CommandLine is returned, so
// the calling test runs on instead of throwing from std::get.
CommandLine Parsed(std::vector<std::string> args) {
  auto r = ParseCommandLine(args);
  if (auto* refusal = std::get_if<std::string>(&r)) ADD_FAILURE() << *refusal;
  return std::get_if<CommandLine>(&r) ? std::get<CommandLine>(r) : CommandLine{};
}

TEST(CommandLine, TheOptionsInEveryForm) {
  CommandLine cl =
      Parsed({"-D", "/bbs/node1", "--colour", "plain", "--charset", "utf8", "--time-left", "2.5"});
  EXPECT_EQ(cl.drop_file, "/bbs/node1");
  EXPECT_EQ(cl.colour, ColourMode::Plain);
  EXPECT_EQ(cl.charset, Charset::Utf8);
  EXPECT_EQ(cl.time_left_ms, 150000);
  EXPECT_FALSE(cl.help);
  cl = Parsed({"-D/x/DOOR.SYS", "--colour=ansi", "--time-left=+1", "--charset=cp437"});
  EXPECT_EQ(cl.drop_file, "/x/DOOR.SYS");
  EXPECT_EQ(cl.colour, ColourMode::Ansi);
  EXPECT_EQ(cl.time_left_ms, 60000);
  EXPECT_EQ(cl.charset, Charset::Cp437);
  EXPECT_FALSE(cl.screen_reader);
  cl = Parsed({"--dropfile", "a b/CHAIN.TXT", "--colour", "auto", "--help", "--screen-reader"});
  EXPECT_EQ(cl.drop_file, "a b/CHAIN.TXT");
  EXPECT_EQ(cl.colour, ColourMode::Auto);
  EXPECT_TRUE(cl.help);
  EXPECT_TRUE(cl.screen_reader);
  EXPECT_EQ(Parsed({"--dropfile=/d", "--colour", "wwiv"}).colour, ColourMode::Wwiv);
  EXPECT_EQ(Parsed({"--color", "plain"}).colour, ColourMode::Plain);
  EXPECT_EQ(Parsed({"--color=ansi"}).colour, ColourMode::Ansi);
  EXPECT_EQ(Parsed({"-N", "3"}).node, 3);
  EXPECT_EQ(Parsed({"-N65535"}).node, 65535);
  EXPECT_EQ(Parsed({"--node=12"}).node, 12);
}

TEST(CommandLine, RefusalsNameTheFault) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--colors", "ansi"}, "unknown option \"--colors\""},
      {{"--color", "red"}, "--colour takes wwiv, ansi, plain or auto, not \"red\""},
      {{"-X"}, "unknown option \"-X\""},
      {{"-D"}, "--dropfile needs a value: PATH"},
      {{"-D", ""}, "-D needs a drop file or a directory"},
      {{"--colour", "red"}, "--colour takes wwiv, ansi, plain or auto, not \"red\""},
      {{"--charset", "latin1"}, "--charset takes cp437 or utf8"},
      {{"--time-left", "ten"}, "--time-left takes a number of minutes, not \"ten\""},
      {{"--time-left", "5m"}, "--time-left takes a number of minutes"},
      {{"--time-left"}, "--time-left needs a value: MINUTES"},
      {{"--time-left", "-5"}, "--time-left takes a number of minutes, not \"-5\""},
      {{"--time-left=-0.5"}, "--time-left takes a number of minutes, not \"-0.5\""},
      {{"--help=yes"}, "--help takes no value"},
      {{"--screen-reader=on"}, "--screen-reader takes no value"},
      {{"-N", "0"}, "--node takes a number from 1 to 65535, not \"0\""},
      {{"--node", "%N"}, "--node takes a number from 1 to 65535, not \"%N\""},
      {{"-N", "65536"}, "--node takes a number"},
      {{"-N"}, "--node needs a value: N"},
  };
  for (const auto& [args, says] : cases) {
    SCOPED_TRACE(args[0]);
    auto r = ParseCommandLine(args);
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_NE(std::get<std::string>(r).find(says), std::string::npos) << std::get<std::string>(r);
  }
}

TEST(CommandLine, UsageListsEveryOption) {
  const std::string usage = UsageText("dwxdoor");
  for (const char* o :
       {"Usage: dwxdoor", "-D, --dropfile PATH", "--colour wwiv|ansi|plain|auto",
        "--charset cp437|utf8", "--screen-reader", "--time-left MINUTES", "--help"}) {
    EXPECT_NE(usage.find(o), std::string::npos) << o;
  }
}

TEST(SessionFromCommandLine, ColourDefaultsAndTimeLeft) {
  TempDir dir;
  // In order, the fields that matter below are comm type 2, comm handle -1, user number 14, the
  // handle NICK, 30 minutes left, 1 for ANSI and node 4.
  WriteFile(dir / "DOOR32.SYS", "2\n-1\n38400\nMystic\n14\nReal\nNICK\n10\n30\n1\n4\n");
  std::filesystem::create_directory(dir / "plain");
  WriteFile(dir / "plain" / "CHAIN.TXT", "5\nASCII ANNIE\n");
  struct Case {
    std::vector<std::string> args;
    ColourMode colour;
    std::optional<int64_t> time_left_ms;
  };
  // An explicit --colour or --time-left wins over the drop file: 2 minutes replace its 30. Zero
  // stays a real limit of 0 ms, while 1440 minutes and a number too large for int64_t both mean no
  // limit, held as nullopt.
  const Case cases[] = {
      {{"--charset", "utf8"}, ColourMode::Wwiv, std::nullopt},  // without -D: wwiv
      {{"-D", "DOOR32.SYS"}, ColourMode::Ansi, 30 * 60000},     // auto, the caller has ANSI
      {{"-D", "plain"}, ColourMode::Plain, std::nullopt},       // auto, no ANSI, no time line
      {{"-D", "plain", "--colour", "wwiv"}, ColourMode::Wwiv, std::nullopt},
      {{"-D", "DOOR32.SYS", "--time-left", "2"}, ColourMode::Ansi, 120000},
      {{"-D", "DOOR32.SYS", "--time-left", "1440"}, ColourMode::Ansi, std::nullopt},  // no limit
      {{"--time-left", "99999999999999999999999"}, ColourMode::Wwiv, std::nullopt},
      {{"--time-left", "0"}, ColourMode::Wwiv, 0},
      {{"--colour", "auto"}, ColourMode::Ansi, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const Session s = SessionFromCommandLine(Parsed(c.args), dir.path());
    EXPECT_EQ(s.colour, c.colour);
    EXPECT_EQ(s.time_left_ms, c.time_left_ms);
  }
  const Session s = SessionFromCommandLine(Parsed({"-D", "DOOR32.SYS"}), dir.path());
  EXPECT_TRUE(s.from_drop_file);
  EXPECT_EQ(s.drop_file, dir / "DOOR32.SYS");
  EXPECT_EQ(s.user_number, 14);
  EXPECT_EQ(s.handle, "NICK");
  EXPECT_EQ(s.node, 4);
  EXPECT_EQ(s.comm_type, 2);
  EXPECT_EQ(s.comm_handle, -1);
  // The parser accepts a path that does not exist; the failure comes when the session is built.
  EXPECT_THROW(SessionFromCommandLine(Parsed({"-D", "nothing-here"}), dir.path()), SessionError);
}

TEST(SessionArguments, AStartedProgramGetsTheSameSession) {
  EXPECT_TRUE(SessionArguments(Session{}, std::nullopt).empty());
  Session s;
  s.from_drop_file = true;
  s.drop_file = "/bbs/node 2/DOOR.SYS";
  s.colour = ColourMode::Plain;
  s.charset = Charset::Utf8;
  EXPECT_EQ(SessionArguments(s, 125000),
            (std::vector<std::string>{"-D", "/bbs/node 2/DOOR.SYS", "--colour", "plain",
                                      "--charset", "utf8", "--time-left", "2.0833"}));
  // What it is given reads back as the same session, to the second.
  const CommandLine back = Parsed(SessionArguments(s, 125000));
  // 2.0833 minutes are 124998 ms, a little under the 125000 sent. Adding 500 before the division
  // gives 125, where plain truncation would give 124.
  EXPECT_EQ((*back.time_left_ms + 500) / 1000, 125);
  EXPECT_EQ(SessionArguments(s, std::nullopt).size(), 6u);  // no limit: the drop file says so
  // Once an option has set the time, the started program must be told that there is no limit, or
  // it would take the one in the drop file.
  s.time_limited_by_option = true;
  const auto unlimited = SessionArguments(s, std::nullopt);
  EXPECT_EQ(unlimited.back(), std::to_string(kUnlimitedMinutes));
  // A screen reader's session, also without a drop file, reaches the started program.
  Session reader;
  reader.screen_reader = true;
  const CommandLine reader_back = Parsed(SessionArguments(reader, std::nullopt));
  EXPECT_TRUE(reader_back.screen_reader);
  EXPECT_TRUE(SessionFromCommandLine(reader_back, "/").screen_reader);
}

}  // namespace
}  // namespace dwx
