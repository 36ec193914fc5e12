// Commands N, A, W and H: the character's name, age, weight and height.
#include "common/console.h"
#include "common/entry.h"
#include "common/wwiv.h"
#include "creator/creator.h"
#include "creator/messages.h"

namespace dwx {

namespace {

// A longer name is echoed in full but only its first 30 characters are stored.
constexpr size_t kNameCapacity = 30;
constexpr size_t kDetailCapacity = 255;

// The first line differs between callers: empty for the name, two or three blanks for the others.
// The tests compare it exactly.
void Prompt(Console& con, std::string_view first_line, std::string_view prompt) {
  con.ClearScreen();
  con.WriteLine(first_line);
  con.WriteLine(prompt);
}

}  // namespace

void EnterCharacterName(Console& con, CharacterRecord& rec) {
  Prompt(con, "", "^C1Enter a name for your character.^C7"_w);
  rec.CharacterName = TextEntry(con, kNameCapacity);
}

void EnterAge(Console& con, CharacterRecord& rec) {
  Prompt(con, "  ", "^C1Enter an age for your character.^C7"_w);
  // Text that is no number, or one beyond 16 bits such as 40000, gets kNotANumber and another try.
  // No range is checked here, so 0 and -3 are stored as ages.
  rec.Age = ValueNumberEntry(con, kNotANumber);
}

void EnterWeight(Console& con, CharacterRecord& rec) {
  Prompt(con, "  ", "^C1Enter a weight for your character.^C7"_w);
  rec.Weight = TextEntry(con, kDetailCapacity);
}

void EnterHeight(Console& con, CharacterRecord& rec) {
  Prompt(con, "   ", "^C1Enter a height for your character.^C7"_w);
  rec.Height = TextEntry(con, kDetailCapacity);
}

}  // namespace dwx
