#include "outside/barter/barter.h"

int main() { return dwx::RunWithRealContext("barter", dwx::RunBarter); }
