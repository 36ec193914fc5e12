/*
 * Drives the name, weight, height and age commands one at a time on a default record, without the
 * menu. Each case feeds a typed line, then checks the stored field and the complete screen output,
 * so prompts and echo are covered together with the value.
 */
#include <gtest/gtest.h>

#include "common/wwiv.h"
#include "creator/tests/chargen_fixture.h"

namespace dwx::chargen_test {
namespace {

TEST(PersonalDetails, TextFieldsPromptsAndCapacities) {
  struct Case {
    void (*command)(Console&, CharacterRecord&);
    // A pointer to the member the command fills, so one loop can check all three text fields.
    std::string CharacterRecord::*field;
    std::string prompt;  // the screen before the typed line
    size_t cap;
  };
  const Case cases[] = {
      {EnterCharacterName, &CharacterRecord::CharacterName,
       std::string("\x1b[2J\r\n^C1Enter a name for your character.^C7\r\n"_w), 30},
      {EnterWeight, &CharacterRecord::Weight,
       std::string("\x1b[2J  \r\n^C1Enter a weight for your character.^C7\r\n"_w), 255},
      {EnterHeight, &CharacterRecord::Height,
       std::string("\x1b[2J   \r\n^C1Enter a height for your character.^C7\r\n"_w), 255},
  };
  for (const auto& c : cases) {
    // Forty characters exceed the name's 30 but fit the other fields, 255 fill those exactly, and
    // the empty line must clear the field.
    for (const std::string& typed : {std::string("Wild Bill"), std::string("180 lbs and a bit"),
                                     std::string(40, 'x'), std::string(255, 'y'), std::string()}) {
      CommandSession t(typed + "\r");
      CharacterRecord rec = DefaultCharacter(1);
      // A value already present shows that the command replaces it even when nothing is typed.
      rec.*c.field = "old value";
      c.command(t.con, rec);
      EXPECT_EQ(rec.*c.field, typed.substr(0, c.cap)) << c.prompt;
      // The echo is the full typed line, also where the stored text was cut to the capacity.
      EXPECT_EQ(t.Output(), c.prompt + typed + "\r\n");
    }
  }
}

TEST(PersonalDetails, Age) {
  const std::string scold = std::string("^C6That is not a number. Try again.^C1"_w) + "\r\n";
  struct Case {
    std::string typed;
    int16_t age;
    std::string echo;  // after the prompt
  };
  // Leading blanks and text after the digits are ignored. Numbers beyond 16 bits are scolded like
  // words: 32767 is stored, while 40000 and -40000 are asked again.
  const Case cases[] = {
      {"25 years and a day\r", 25, "25 years and a day\r\n"},
      {"   42\r", 42, "   42\r\n"},
      {"-3\r", -3, "-3\r\n"},
      {"0\r", 0, "0\r\n"},
      {"\r\r  \r19\r", 19, "\r\n\r\n  \r\n19\r\n"},  // empty lines are skipped silently
      {"old\r31\r", 31, "old\r\n" + scold + "31\r\n"},
      {"40000\r-40000\r12\r", 12, "40000\r\n" + scold + "-40000\r\n" + scold + "12\r\n"},
      {"32767\r", 32767, "32767\r\n"},
  };
  for (const auto& c : cases) {
    CommandSession t(c.typed);
    CharacterRecord rec = DefaultCharacter(1);
    EnterAge(t.con, rec);
    EXPECT_EQ(rec.Age, c.age) << c.typed;
    EXPECT_EQ(t.Output(),
              std::string("\x1b[2J  \r\n^C1Enter an age for your character.^C7\r\n"_w) + c.echo);
  }
}

}  // namespace
}  // namespace dwx::chargen_test
