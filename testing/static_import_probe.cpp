// A probe for the static-import check of scripts/check-installer-exe
// (testing/check_installer_exe_test.sh); it is only inspected, never run.
// Built twice: as static_import_listed_probe it imports only libraries on
// scripts/system-libraries.txt (kernel32, user32 and the C runtime); as
// static_import_unlisted_probe (QIV_PROBE_IMPORTS_VERSION) it also imports
// version.dll statically, a library that Windows Vista and later look for
// beside the program first.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  int result = argc + lstrlenW(argv[0]) + (MessageBeep(MB_OK) ? 0 : 1);
#ifdef QIV_PROBE_IMPORTS_VERSION
  DWORD handle = 0;
  result += GetFileVersionInfoSizeW(argv[0], &handle) != 0 ? 1 : 0;
#endif
  return result;
}
