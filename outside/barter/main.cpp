/*
 * Hands RunBarter to RunCallerProgram, whose result becomes the exit code.
 */
#include "common/program_start.h"
#include "outside/barter/barter.h"

int main(int argc, char** argv) {
  return dwx::RunCallerProgram(argc, argv, "barter", dwx::RunBarter);
}
