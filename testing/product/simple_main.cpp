// Stagehand.exe, Qiv_unload.exe, QivVMHandle.exe and qiv_adb.exe: each
// records its start in <name>_started.txt beside it, then exits, or with
// "-standin:stay" stays running until killed (see standin.h). The build
// compiles this file once per program with STANDIN_NAME set to its name.
#include <windows.h>

#include "testing/product/standin.h"

#ifndef STANDIN_NAME
#error "STANDIN_NAME must name the program"
#endif

namespace {

int Run() {
  bool recorded = standin::RecordStart(STANDIN_NAME);
  if (standin::CommandLineHasStaySwitch()) standin::StayUntilKilled();
  return recorded ? 0 : 1;
}

}  // namespace

#ifdef STANDIN_CONSOLE
int wmain() { return Run(); }
#else
int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) { return Run(); }
#endif
