#pragma once
// The two commands that write the character file.

#include "editor/editor_state.h"

namespace dwx {

void SaveRecord(EditorState& ed);    // S: the working record back at EditIndex
void DeleteRecord(EditorState& ed);  // D: the record freed (UserNumber 0), then the next one found

}  // namespace dwx
