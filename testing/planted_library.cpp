// A library planted beside the installer under the name of a system library
// that the installer uses (built as msimg32.dll). Loading it writes
// "planted_library_loaded.txt" beside it, naming the program that loaded it;
// its exports forward to the system's own functions (planted_msimg32.def), so
// a program that does load it still works and the marker alone tells.
#include <windows.h>

#include <string>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t self[MAX_PATH];
  DWORD length = GetModuleFileNameW(instance, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  std::wstring marker(self, length);
  marker = marker.substr(0, marker.find_last_of(L'\\') + 1) +
           L"planted_library_loaded.txt";
  wchar_t program[MAX_PATH];
  DWORD program_length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  HANDLE file =
      CreateFileW(marker.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return TRUE;
  DWORD written = 0;
  WriteFile(file, program, program_length * sizeof(wchar_t), &written, nullptr);
  WriteFile(file, L"\r\n", 2 * sizeof(wchar_t), &written, nullptr);
  CloseHandle(file);
  return TRUE;
}
