#include "editor/editor.h"

int main() { return dwx::RunWithRealContext(dwx::RunDwxedit); }
