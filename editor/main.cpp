/*
 * Starts the character editor as a terminal program named dwxedit.
 */
#include "common/terminal_program.h"
#include "editor/editor.h"

int main(int argc, char** argv) {
  return dwx::RunTerminalProgram(argc, argv, "dwxedit", dwx::RunDwxedit);
}
