#pragma once
// Moving through the character files: the search for an occupied record, +, - and N.

#include "editor/editor_state.h"

namespace dwx {

// Binds GamePath\G<NetworkNode>.DAT and loads the occupied record at EditIndex or the nearest one
// in the search direction (forward after "+", backward otherwise). A file without an occupied
// record leaves an empty working record. False when the file is missing: the sysop is told, the
// configuration is read again, and the previous record, position and binding stay.
bool LocateRecord(EditorState& ed);

void NextRecord(EditorState& ed);      // +
void PreviousRecord(EditorState& ed);  // -
void ChangeNode(EditorState& ed);      // N

}  // namespace dwx
