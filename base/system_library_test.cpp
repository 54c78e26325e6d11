#include "base/system_library.h"

#include <windows.h>

#include <string>

#include "gtest/gtest.h"
#include "testing/test_folder.h"
#include "testing/wine_path.h"

namespace base {
namespace {

TEST(SystemLibraryTest, SourceFollowsNameAndRedirection) {
  struct Case {
    const char* name;
    bool redirected;
    LibrarySource expected;
  };
  const Case cases[] = {
      {"version.dll", false, LibrarySource::kSystemFolder},
      {"WININET.DLL", false, LibrarySource::kSystemFolder},
      {"api-ms-win-core-1.dll", false, LibrarySource::kSystemFolder},
      {"gdiplus.dll", true, LibrarySource::kSideBySide},
      {"gdiplus.dll", false, LibrarySource::kSystemFolder},
      // Anything but one plain name is never loaded, redirected or not.
      {nullptr, false, LibrarySource::kRefused},
      {"", false, LibrarySource::kRefused},
      {".dll", false, LibrarySource::kRefused},
      {"version", false, LibrarySource::kRefused},
      {"version.exe", false, LibrarySource::kRefused},
      {"..\\version.dll", true, LibrarySource::kRefused},
      {"sub\\version.dll", false, LibrarySource::kRefused},
      {"sub/version.dll", false, LibrarySource::kRefused},
      {"C:version.dll", false, LibrarySource::kRefused},
      {"a..dll", false, LibrarySource::kRefused},
      {".hidden.dll", false, LibrarySource::kRefused},
      {"ver sion.dll", false, LibrarySource::kRefused},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, LibrarySourceFor(c.name, c.redirected))
        << (c.name ? c.name : "(null)") << " redirected=" << c.redirected;
  }
}

std::wstring ModuleFolder(HMODULE module) {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring text(path, length);
  return text.substr(0, text.find_last_of(L'\\'));
}

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH];
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder, length);
}

TEST(SystemLibraryTest, LoadsFromTheSystemFolderOrSaysWhy) {
  HMODULE module = LoadSystemLibrary("msimg32.dll");
  ASSERT_NE(nullptr, module);
  EXPECT_EQ(0, _wcsicmp(SystemFolder().c_str(), ModuleFolder(module).c_str()));
  FreeLibrary(module);

  SetLastError(0);
  EXPECT_EQ(nullptr, LoadSystemLibrary("qiv_no_such_library.dll"));
  EXPECT_NE(0u, GetLastError());
  EXPECT_EQ(nullptr, LoadSystemLibrary("..\\msimg32.dll"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), GetLastError());
}

// The first call through a delayed import goes through the hook: the library
// is then mapped from the system folder.
TEST(SystemLibraryTest, DelayedImportComesFromTheSystemFolder) {
  std::wstring kernel = SystemFolder() + L"\\kernel32.dll";
  DWORD ignored = 0;
  EXPECT_NE(0u, GetFileVersionInfoSizeW(kernel.c_str(), &ignored));
  HMODULE version = GetModuleHandleW(L"version.dll");
  ASSERT_NE(nullptr, version);
  EXPECT_EQ(0, _wcsicmp(SystemFolder().c_str(), ModuleFolder(version).c_str()));
}

TEST(SystemLibraryTest, RestrictedSearchStillFindsSystemLibraries) {
  RestrictLibrarySearch();
  wchar_t folder[8] = L"x";
  // The current folder left the search: the list of added folders is empty.
  EXPECT_EQ(0u, GetDllDirectoryW(8, folder));
  EXPECT_EQ(L'\0', folder[0]);
  HMODULE module = LoadLibraryW(L"iphlpapi.dll");
  EXPECT_NE(nullptr, module);
  if (module != nullptr) FreeLibrary(module);
}

#ifdef QIV_ABSENT_PROBE_EXE
struct DialogSearch {
  DWORD process_id;
  HWND dialog;
};

BOOL CALLBACK FindProcessDialog(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<DialogSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t class_name[16] = L"";
  GetClassNameW(window, class_name, 16);
  if (owner != search->process_id || wcscmp(class_name, L"#32770") != 0 ||
      !IsWindowVisible(window))
    return TRUE;
  search->dialog = window;
  return FALSE;
}

BOOL CALLBACK AppendText(HWND window, LPARAM param) {
  wchar_t text[512] = L"";
  GetWindowTextW(window, text, 512);
  *reinterpret_cast<std::wstring*>(param) += text;
  return TRUE;
}

// A delayed library that the system folder lacks, with a library of that
// name beside the program and in its current folder: the program shows a
// message that names the library and ends with the loader's "module not
// found" code; the library beside it is never loaded.
TEST(SystemLibraryTest, MissingLibraryEndsWithAMessageAndNoSearch) {
  TestFolder folder;
  const std::wstring probe = folder.Child(L"absent_library_probe.exe");
  ASSERT_TRUE(
      CopyFileW(testing_support::WindowsPathOf(QIV_ABSENT_PROBE_EXE).c_str(),
                probe.c_str(), FALSE));
  ASSERT_TRUE(
      CopyFileW(testing_support::WindowsPathOf(QIV_PLANTED_LIBRARY).c_str(),
                folder.Child(L"qiv_absent.dll").c_str(), FALSE));

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::wstring command = L"\"" + probe + L"\"";
  ASSERT_TRUE(CreateProcessW(probe.c_str(), &command[0], nullptr, nullptr,
                             FALSE, 0, nullptr, folder.path().c_str(), &startup,
                             &process));
  CloseHandle(process.hThread);

  DialogSearch search = {process.dwProcessId, nullptr};
  for (int i = 0; i < 450 && search.dialog == nullptr; ++i) {
    if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
    EnumWindows(&FindProcessDialog, reinterpret_cast<LPARAM>(&search));
  }
  std::wstring text;
  if (search.dialog != nullptr) {
    EnumChildWindows(search.dialog, &AppendText,
                     reinterpret_cast<LPARAM>(&text));
    PostMessageW(search.dialog, WM_COMMAND, IDOK, 0);
  }
  // Both waits are bounded (45 s each, far above the probe's second or so)
  // so that a probe that crashes into the debugger fails the test before
  // the suite's time-out; the probe is then ended.
  if (WaitForSingleObject(process.hProcess, 45000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the probe did not end";
    TerminateProcess(process.hProcess, 1);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);

  ASSERT_NE(nullptr, search.dialog) << "no message shown; exit code " << code;
  EXPECT_NE(std::wstring::npos, text.find(L"qiv_absent.dll"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), code);
  EXPECT_EQ(
      INVALID_FILE_ATTRIBUTES,
      GetFileAttributesW(folder.Child(L"planted_library_loaded.txt").c_str()));
}
#endif  // QIV_ABSENT_PROBE_EXE

}  // namespace
}  // namespace base
