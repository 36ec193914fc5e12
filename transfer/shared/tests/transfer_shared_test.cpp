#include <gtest/gtest.h>

#include "platform/exit.h"
#include "testing/session.h"
#include "transfer/shared/line_copy.h"
#include "transfer/shared/transfer_tool.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(TransferSharedTest, BaseNameEndsAfterTheFirstDot) {
  EXPECT_EQ(BaseName("G5.DAT"), "G5.");
  EXPECT_EQ(BaseName("G12.UUE"), "G12.");
  EXPECT_EQ(BaseName("G.A.B"), "G.");
  EXPECT_EQ(BaseName("G5"), "G5");
}

TEST(TransferSharedTest, CopiesTextLinesTheWayTheToolReadsThem) {
  const std::string x300(300, 'x');
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\rb\r", "a\r\nb\r\n"},          // CR alone ends a line
      {"a\r\n\r\nb", "a\r\n\r\nb\r\n"},  // empty line kept; last line without its end
      {"a\nb\r\n", "a\nb\r\n"},          // a lone LF is part of the line
      {"a\r\nb\x1a"
       "c\r\n",
       "a\r\nb\r\n"},  // Ctrl-Z ends the text
      {"\x1a"
       "abc",
       ""},
      {x300 + "\r\nz\r\n", std::string(255, 'x') + "\r\nz\r\n"},
      {std::string(255, 'y') + "\r\n", std::string(255, 'y') + "\r\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir / "in", c.in);
    File out(dir / "out", File::Mode::Create);
    CopyTextLines(dir / "in", out);
    EXPECT_EQ(ReadFile(dir / "out"), c.out) << c.in.substr(0, 20);
    EXPECT_EQ(ReadFile(dir / "in"), c.in);
  }
}

TEST(TransferSharedTest, CopyOfAMissingSourceWritesNothing) {
  TempDir dir;
  File out(dir / "out", File::Mode::Create);
  EXPECT_THROW(CopyTextLines(dir / "none", out), IoError);
  EXPECT_EQ(ReadFile(dir / "out"), "");
}

}  // namespace
}  // namespace dwx
