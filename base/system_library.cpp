#include "base/system_library.h"

#include <delayimp.h>

#include <string>

namespace base {

namespace {

// Exit codes of a process that could not load a library or one of its
// functions: the loader's own error numbers, so that a log of exit codes
// reads the same as a loader failure would.
constexpr UINT kExitLibraryNotLoaded = ERROR_MOD_NOT_FOUND;
constexpr UINT kExitFunctionMissing = ERROR_PROC_NOT_FOUND;

bool IsLibraryNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

bool EndsWithDll(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return tail == ".dll";
}

std::wstring Widen(const char* ascii) {
  std::wstring wide;
  for (const char* p = ascii; *p != '\0'; ++p)
    wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
  return wide;
}

// Whether the active activation context (the process's, from the manifest)
// redirects `name` to an assembly of the side-by-side store.
bool IsRedirectedSideBySide(const std::wstring& name) {
  ACTCTX_SECTION_KEYED_DATA data = {};
  data.cbSize = sizeof(data);
  return FindActCtxSectionStringW(0, nullptr,
                                  ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                  name.c_str(), &data) != FALSE;
}

// Ends the process with a message that names what is missing. Runs on
// whichever thread first called into the library; the message box has no
// owner on purpose (the calling thread's windows may be half made).
[[noreturn]] void EndForMissing(const char* library,
                                const std::wstring& function, DWORD error,
                                UINT exit_code) {
  std::wstring text =
      L"QivInstaller cannot continue: the system library " + Widen(library);
  if (!function.empty())
    text += L" lacks the function " + function;
  else
    text += L" could not be loaded from the system folder";
  text += L" (error " + std::to_wstring(error) + L").";
  OutputDebugStringW(text.c_str());
  MessageBoxW(nullptr, text.c_str(), L"QivInstaller",
              MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
  ExitProcess(exit_code);
}

// MinGW-w64's __delayLoadHelper2 asks this hook before it loads a delayed
// library itself. The hook always answers with a module: left to itself the
// helper would fall back to LoadLibrary by name, which is the very search
// through the program's folder that the delayed imports exist to avoid.
FARPROC WINAPI NotifyHook(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary) return nullptr;
  HMODULE module = LoadSystemLibrary(info->szDll);
  if (module == nullptr)
    EndForMissing(info->szDll, std::wstring(), GetLastError(),
                  kExitLibraryNotLoaded);
  return reinterpret_cast<FARPROC>(module);
}

// Without this hook a function missing from a loaded library raises an
// exception that nobody catches.
FARPROC WINAPI FailureHook(unsigned notification, PDelayLoadInfo info) {
  if (notification == dliFailLoadLib)
    EndForMissing(info->szDll, std::wstring(), info->dwLastError,
                  kExitLibraryNotLoaded);
  if (notification == dliFailGetProc) {
    std::wstring function = info->dlp.fImportByName
                                ? Widen(info->dlp.szProcName)
                                : L"#" + std::to_wstring(info->dlp.dwOrdinal);
    EndForMissing(info->szDll, function, info->dwLastError,
                  kExitFunctionMissing);
  }
  return nullptr;
}

}  // namespace

LibrarySource LibrarySourceFor(const char* name, bool redirected_side_by_side) {
  if (name == nullptr) return LibrarySource::kRefused;
  std::string text(name);
  if (!EndsWithDll(text) || text.size() == 4 || text[0] == '.' ||
      text.find("..") != std::string::npos)
    return LibrarySource::kRefused;
  for (char c : text)
    if (!IsLibraryNameChar(c)) return LibrarySource::kRefused;
  return redirected_side_by_side ? LibrarySource::kSideBySide
                                 : LibrarySource::kSystemFolder;
}

HMODULE LoadSystemLibrary(const char* name) {
  std::wstring wide = name != nullptr ? Widen(name) : std::wstring();
  switch (
      LibrarySourceFor(name, name != nullptr && IsRedirectedSideBySide(wide))) {
    case LibrarySource::kRefused:
      SetLastError(ERROR_INVALID_NAME);
      return nullptr;
    case LibrarySource::kSideBySide:
      // The activation context maps this name to the assembly's own copy
      // before any folder is searched.
      return LoadLibraryW(wide.c_str());
    case LibrarySource::kSystemFolder:
      break;
  }
  wchar_t folder[MAX_PATH];
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::wstring path(folder, length);
  path += L"\\" + wide;
  // By full path; what the library imports in turn is looked up beside it
  // (the system folder) before anywhere else.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

bool RestrictLibrarySearch() {
  // Present since XP SP1: the current folder leaves the search.
  SetDllDirectoryW(L"");
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return false;
  auto set_default =
      reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void (*)()>(
          GetProcAddress(kernel, "SetDefaultDllDirectories")));
  constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  return set_default != nullptr && set_default(kSearchSystem32) != FALSE;
}

}  // namespace base

// The delayed-import helper's hooks (declared in <delayimp.h>); the build
// pulls this file in ahead of MinGW-w64's empty defaults.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = &base::NotifyHook;
PfnDliHook __pfnDliFailureHook2 = &base::FailureHook;
}
