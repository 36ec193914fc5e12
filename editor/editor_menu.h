#pragma once
// The editor menu under the character sheet and its command table.

#include "editor/editor_state.h"

namespace dwx {

// Sheet, menu and one command, again and again until QuitEditor.
void EditorMenuLoop(EditorState& ed);

}  // namespace dwx
