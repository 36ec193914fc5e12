#pragma once
// The editor's skill screen: give any skill, set its level, take it away. Costs nothing.

#include "editor/editor_state.h"

namespace dwx {

void EditSkills(EditorState& ed);  // B

}  // namespace dwx
