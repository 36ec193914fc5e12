#include "editor/editor.h"

int main() { return dwx::RunWithRealContext("dwxedit", dwx::RunDwxedit); }
