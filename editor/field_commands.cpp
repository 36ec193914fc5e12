/*
 * Prompts for single fields of the working record. Each command passes its field by reference to
 * one of two helpers, which clear the screen, show the prompt and store the entry directly, so
 * there is no undo and no write to the file.
 */
#include "editor/field_commands.h"

#include <string>
#include <string_view>

#include "common/entry.h"
#include "common/wwiv.h"

namespace dwx {

namespace {

constexpr size_t kNameLength = 30;
constexpr size_t kLongTextLength = 255;

// A whole number: blank lines are passed over and anything else is asked for again.
void NumberField(EditorState& ed, std::string_view first_line, std::string_view prompt,
                 int16_t& field) {
  ed.con.ClearScreen();
  ed.con.WriteLine(first_line);
  ed.con.WriteLine(prompt);
  // The limits are those of int16_t, the type of the fields; no command narrows them, so age and
  // cash accept the same range.
  field = ValueNumberEntry(ed.con, "^C6Enter a number from -32768 to 32767.^C7"_w);
}

// The old text is replaced by whatever is entered, up to cap characters; an empty entry leaves the
// field empty.
void TextField(EditorState& ed, std::string_view first_line, std::string_view prompt,
               std::string& field, size_t cap) {
  ed.con.ClearScreen();
  ed.con.WriteLine(first_line);
  ed.con.WriteLine(prompt);
  field = TextEntry(ed.con, cap);
}

}  // namespace

void EditAge(EditorState& ed) {
  NumberField(ed, "  ", "^C1Enter an age for this character.^C7"_w, ed.rec.Age);
}

void EditWeight(EditorState& ed) {
  // Weight is text, not a number, so a unit can be typed along with it.
  TextField(ed, "  ", "^C1Enter a weight for this character.^C7"_w, ed.rec.Weight, kLongTextLength);
}

void EditHeight(EditorState& ed) {
  TextField(ed, "   ", "^C1Enter a height for this character.^C7"_w, ed.rec.Height,
            kLongTextLength);
}

void EditCharacterName(EditorState& ed) {
  TextField(ed, "", "^C1Enter a name for this character.^C7"_w, ed.rec.CharacterName, kNameLength);
}

void EditCash(EditorState& ed) {
  NumberField(ed, "", "^C1Enter their new cash amount.^C7"_w, ed.rec.Cash);
}

void EditWounds(EditorState& ed) {
  NumberField(ed, "", "^C1Enter their new wounds amount.^C7"_w, ed.rec.Wounds);
}

void EditSkillPoints(EditorState& ed) {
  NumberField(ed, "", "^C1Enter their new skill points total.^C7"_w, ed.rec.SkillPoints);
}

void EditGenerationPoints(EditorState& ed) {
  NumberField(ed, "", "^C1Enter their new Generation Points total.^C7"_w, ed.rec.GenerationPoints);
}

}  // namespace dwx
