// Stagehand.exe, Qiv_unload.exe, QivVMHandle.exe and qiv_adb.exe: each
// records its start in <name>_started.txt beside it, then exits, or with
// "-standin:stay" stays running until killed; with "-standin:hold:<path>"
// it holds that file open first and stays (see standin.h). The build
// compiles this file once per program with STANDIN_NAME set to its name.
#include <windows.h>

#include <string>

#include "testing/product/standin.h"

#ifndef STANDIN_NAME
#error "STANDIN_NAME must name the program"
#endif

namespace {

int Run() {
  const std::wstring hold = standin::CommandLineHoldPath();
  if (!hold.empty()) {
    // Kept open until the process is killed.
    const HANDLE file =
        CreateFileW(hold.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
  }
  bool recorded = standin::RecordStart(STANDIN_NAME);
  if (!hold.empty() || standin::CommandLineHasStaySwitch())
    standin::StayUntilKilled();
  return recorded ? 0 : 1;
}

}  // namespace

#ifdef STANDIN_CONSOLE
int wmain() { return Run(); }
#else
int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) { return Run(); }
#endif
