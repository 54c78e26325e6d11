// Qiv.exe, the emulator's stand-in: appends its full command line and the
// integrity level of its token to qiv_launch.txt beside it, then exits, or
// with "-standin:stay" stays running until killed (see standin.h).
#include <windows.h>

#include "testing/product/standin.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  const std::wstring folder = standin::ModuleFolder(nullptr);
  const std::string record = standin::CommandLineUtf8() + "\r\n" +
                             standin::ProcessIntegrityText() + "\r\n";
  bool recorded = !folder.empty() &&
                  standin::AppendToFile(folder + L"qiv_launch.txt", record);
  if (standin::CommandLineHasStaySwitch()) standin::StayUntilKilled();
  return recorded ? 0 : 1;
}
