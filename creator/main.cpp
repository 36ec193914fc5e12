#include "creator/creator.h"
#include "platform/context.h"

int main() { return dwx::RunWithRealContext("chargen", dwx::RunChargen); }
