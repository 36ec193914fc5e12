#include "common/wwiv.h"

#include <gtest/gtest.h>

#include <string>

namespace dwx {
namespace {

TEST(WwivLiteral, TurnsCaretCAndADigitIntoTheColourCode) {
  static_assert("^C3[PAUSE]"_w ==
                "\x03"
                "3[PAUSE]");
  const std::pair<std::string_view, std::string_view> cases[] = {
      {""_w, ""},
      {"plain"_w, "plain"},
      {"a^C1b^C9c^C0"_w,
       "a\x03"
       "1b\x03"
       "9c\x03"
       "0"},
      {"^C"_w, "^C"},          // no digit left
      {"^Cx^c1"_w, "^Cx^c1"},  // not a digit; lower case c
      {"^^C2"_w,
       "^\x03"
       "2"},
      {"x^C"_w, "x^C"},
  };
  for (const auto& [turned, expected] : cases) EXPECT_EQ(turned, expected);
  // A temporary string made from one, which an older clang could not compile.
  const std::string made = std::string("^C5Choice> "_w) + "\r\n";
  EXPECT_EQ(made,
            "\x03"
            "5Choice> \r\n");
}

}  // namespace
}  // namespace dwx
