#include "door/door.h"

int main() { return dwx::RunWithRealContext(dwx::RunDoor); }
