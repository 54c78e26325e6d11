#include "base/system_library.h"

#include <windows.h>

#include <string>

#include "gtest/gtest.h"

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

}  // namespace
}  // namespace base
