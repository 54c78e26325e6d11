/*
 * Reads and writes REG_SZ values in the registry's 64-bit view, and answers whether the process
 * runs under WOW64. RegistryViewPrefix turns that answer into the SOFTWARE path where values of
 * the 32-bit view are found. Keys are closed by ScopedRegKey when each function returns.
 */
#include "installer/util/registry_util.h"

#include "base/scoped_handle.h"

namespace util {

namespace {

// 2048 bytes: 1023 characters and a terminator that is always there.
constexpr DWORD kValueBufferBytes = 2048;

}  // namespace

bool RegReadString(HKEY root, const std::wstring& subkey,
                   const std::wstring& name, std::wstring* value) {
  // A null output is refused before any registry access.
  if (value == nullptr) return false;
  base::ScopedRegKey key;
  // KEY_WOW64_64KEY opens the 64-bit view, so a 32-bit process does not get redirected to
  // Wow6432Node.
  if (RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY,
                    key.Receive()) != ERROR_SUCCESS)
    return false;
  // The array is one wchar_t larger than the 2048 bytes given to the query, so the query can never
  // write the final element.
  wchar_t buffer[kValueBufferBytes / sizeof(wchar_t) + 1] = {0};
  DWORD type = 0;
  // RegQueryValueExW returns a failure for a longer value, so false is returned and `value` is
  // left unchanged.
  DWORD size = kValueBufferBytes;
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return false;
  // The extra element keeps a value stored without a terminator terminated.
  buffer[kValueBufferBytes / sizeof(wchar_t) - 1] = 0;
  *value = buffer;
  return true;
}

bool RegWriteString(HKEY root, const std::wstring& subkey,
                    const std::wstring& name, const std::wstring& value) {
  base::ScopedRegKey key;
  if (RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, 0,
                      KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, key.Receive(),
                      nullptr) != ERROR_SUCCESS)
    return false;
  // The byte count includes the terminator; for example, "abc" stores (3 + 1) * 2 = 8 bytes.
  DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(value.c_str()),
                        bytes) == ERROR_SUCCESS;
}

std::wstring RegistryViewPrefix(bool wow64_process) {
  // This is the prefix to the 32-bit view's SOFTWARE key when it is read through the 64-bit view.
  return wow64_process ? L"SOFTWARE\\Wow6432Node\\" : L"SOFTWARE\\";
}

bool QueryWow64Process(bool* wow64) {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  // IsWow64Process is looked up at run time, so the installer still loads where kernel32 does not
  // export it; false is returned there.
  HMODULE kernel = GetModuleHandleW(L"kernel32");
  if (kernel == nullptr) return false;
  auto is_wow64 = reinterpret_cast<IsWow64ProcessFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "IsWow64Process")));
  if (is_wow64 == nullptr) return false;
  BOOL answer = FALSE;
  if (!is_wow64(GetCurrentProcess(), &answer)) return false;
  // A null `wow64` still gets true back, which reports only that the query worked.
  if (wow64 != nullptr) *wow64 = answer != FALSE;
  return true;
}

}  // namespace util
