#include "door/door.h"

int main() { return dwx::RunWithRealContext("dwxdoor", dwx::RunDoor); }
