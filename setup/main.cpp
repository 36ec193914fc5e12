#include "platform/context.h"
#include "setup/setup.h"

int main() { return dwx::RunWithRealContext("dwxsetup", dwx::RunSetup, true); }
