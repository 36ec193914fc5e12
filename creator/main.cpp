/*
 * Runs the character creator by handing RunChargen to RunCallerProgram under the name "chargen".
 */
#include "common/program_start.h"
#include "creator/creator.h"

int main(int argc, char** argv) {
  return dwx::RunCallerProgram(argc, argv, "chargen", dwx::RunChargen);
}
