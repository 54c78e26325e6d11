// Calls a function of "qiv_absent.dll", a library that no system folder
// holds, through a delayed import: the delayed-import hook must end the
// process with a message naming the library (and never look for it beside
// the program). base/system_library_test.cpp runs it.
#include <windows.h>

extern "C" int QivAbsentFunction();

int wmain() { return QivAbsentFunction(); }
