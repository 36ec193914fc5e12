#include "platform/context.h"
#include "setup/setup.h"

int main() { return dwx::RunWithRealContext(dwx::RunSetup, true); }
