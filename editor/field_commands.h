#pragma once
// Commands that set fields of the working record: the single-field prompts, the statistics
// screen, race and tribe, and the two languages.

#include "editor/editor_state.h"

namespace dwx {

void EditAge(EditorState& ed);               // A
void EditWeight(EditorState& ed);            // W
void EditHeight(EditorState& ed);            // H
void EditCharacterName(EditorState& ed);     // E
void EditCash(EditorState& ed);              // M
void EditWounds(EditorState& ed);            // O
void EditSkillPoints(EditorState& ed);       // K
void EditGenerationPoints(EditorState& ed);  // G
void ChangeStats(EditorState& ed);           // C
void EditRace(EditorState& ed);              // R
void EditLanguages(EditorState& ed);         // L

}  // namespace dwx
