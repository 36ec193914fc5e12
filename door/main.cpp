/*
 * Hands the command line and RunDoor to the shared program start.
 */
#include "common/program_start.h"
#include "door/door.h"

int main(int argc, char** argv) {
  return dwx::RunCallerProgram(argc, argv, "dwxdoor", dwx::RunDoor);
}
