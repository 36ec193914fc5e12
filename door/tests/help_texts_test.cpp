// The help texts shipped with the game: all twelve there, DOS line ends, within the screen.

#include <gtest/gtest.h>

#include "testing/session.h"

namespace {

TEST(DoorHelpTexts, TwelveTextsWithCrLfLinesWithin79Columns) {
  const std::filesystem::path dir = std::filesystem::path(DWX_SOURCE_DIR) / "data" / "help";
  std::vector<std::string> names;
  // The same names that HelpViewer builds from the typed digits: 1 to 11 without a leading zero,
  // and the twelfth text under its own name.
  for (int i = 1; i <= 11; ++i) names.push_back("dwx" + std::to_string(i) + ".txt");
  names.push_back("appendix.txt");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string text = dwx::testing::ReadFile(dir / name);
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(text.ends_with("\r\n"));
    size_t start = 0, line_no = 1;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2, ++line_no) {
      const std::string line = text.substr(start, end - start);
      size_t columns = 0;
      for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == 0x03) {
          // The length is tested first, so a colour byte at the very end of a line fails without a
          // read past it.
          ASSERT_TRUE(i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') << line_no;
          ++i;  // a colour code takes no column
          continue;
        }
        // A lone CR or LF stays inside the line and fails here, as does a tab. Bytes from 128 up
        // pass, because c is unsigned.
        EXPECT_TRUE(c >= 32 && c != 127) << "control byte in line " << line_no;
        ++columns;
      }
      EXPECT_LE(columns, 79u) << "line " << line_no;
    }
    EXPECT_EQ(start, text.size()) << "a line without CR LF";
  }
}

}  // namespace
