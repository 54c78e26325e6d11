/*
 * Finds the Windows version in two steps: a read of system facts (GetVersionExW, plus the kernel
 * major version from ntdll's RtlGetNtVersionNumbers when it is exported) and a pure table that
 * turns those facts into one code. GetWindowsVersionCode runs both steps once and keeps the code
 * in an atomic, where -1 means not computed; the table never yields -1. The name and the Windows 7
 * check are derived from the cached code.
 */
#include "installer/util/windows_version.h"

#include <windows.h>

#include <atomic>
#include <cwchar>

namespace util {

namespace {

// -1 means "not computed yet".
std::atomic<int> g_cached_code{-1};

bool ServicePackIs(const std::wstring& text, const wchar_t* expected) {
  // A case-insensitive comparison of up to 127 characters, which is the szCSDVersion capacity
  // minus its terminator. The whole string must match: "service pack 3" passes, and "Service Pack
  // 3a" fails at its last character.
  return _wcsnicmp(text.c_str(), expected, 127) == 0;
}

// For major 5: 5.0 is too old, 5.1 counts only with Service Pack 3, 5.2 gives 6, and a higher
// minor is unknown.
int CodeForMajor5(const WindowsVersionFacts& facts) {
  switch (facts.minor) {
    case 0:
      return kWindowsVersionTooOld;
    case 1:
      return ServicePackIs(facts.service_pack, L"Service Pack 3")
                 ? 5
                 : kWindowsVersionTooOld;
    case 2:
      return 6;
    default:
      return kWindowsVersionUnknown;
  }
}

int CodeForMajor6(const WindowsVersionFacts& facts) {
  switch (facts.minor) {
    case 0:
      // For Vista: Service Pack 1 or 2 gives 8; anything else, an empty string included, gives 7.
      return ServicePackIs(facts.service_pack, L"Service Pack 1") ||
                     ServicePackIs(facts.service_pack, L"Service Pack 2")
                 ? 8
                 : 7;
    case 1:
      return 9;
    case 2:
      // Without a manifest naming Windows 10, GetVersionExW stops at 6.2;
      // the kernel's own numbers tell the truth.
      return facts.kernel_major == 10 ? 12 : 10;
    case 3:
      return 11;
    default:
      return kWindowsVersionUnknown;
  }
}

}  // namespace

// A failed query or a non-NT platform is checked first, so their major and minor are ignored. A
// reported major above 6, for example 10.0 from a manifested process, is unknown.
int WindowsVersionCodeFor(const WindowsVersionFacts& facts) {
  if (!facts.query_succeeded || !facts.nt_platform)
    return kWindowsVersionUnknown;
  if (facts.major < 5) return kWindowsVersionTooOld;
  if (facts.major == 5) return CodeForMajor5(facts);
  if (facts.major == 6) return CodeForMajor6(facts);
  return kWindowsVersionUnknown;
}

// Negative codes and codes outside 1 to 12 give "unknown".
const char* WindowsVersionNameFor(int code) {
  switch (code) {
    case 1:
      return "Windows2000";
    case 2:
    case 3:
    case 4:
    case 5:
      return "WindowsXP";
    case 6:
      return "WindowsServer2003";
    case 7:
    case 8:
      return "WindowsVista";
    case 9:
      return "Windows7";
    case 10:
      return "Windows8";
    case 11:
      return "Windows8.1";
    case 12:
      return "Windows10";
    default:
      return "unknown";
  }
}

WindowsVersionFacts ReadWindowsVersionFacts() {
  WindowsVersionFacts facts;
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  facts.query_succeeded = GetVersionExW(&info) != FALSE;
#pragma GCC diagnostic pop
  // On failure the remaining fields keep their defaults, and the code becomes unknown.
  if (!facts.query_succeeded) return facts;
  facts.nt_platform = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  facts.major = info.dwMajorVersion;
  facts.minor = info.dwMinorVersion;
  // Forces a terminator into the last slot of the 128-character array before it is copied into the
  // wstring.
  info.szCSDVersion[127] = 0;
  facts.service_pack = info.szCSDVersion;

  using RtlGetNtVersionNumbersFn = void(WINAPI*)(DWORD*, DWORD*, DWORD*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Looked up at run time. When it is missing, kernel_major stays 0, which is not 10, so version
  // 6.2 maps to code 10.
  auto get_numbers = ntdll == nullptr
                         ? nullptr
                         : reinterpret_cast<RtlGetNtVersionNumbersFn>(
                               reinterpret_cast<void (*)()>(GetProcAddress(
                                   ntdll, "RtlGetNtVersionNumbers")));
  if (get_numbers != nullptr) {
    DWORD major = 0, minor = 0, build = 0;
    get_numbers(&major, &minor, &build);
    facts.kernel_major = major;
  }
  return facts;
}

int GetWindowsVersionCode() {
  // Concurrent first calls can each compute and store the code; no lock is needed because every
  // call computes the same value.
  int code = g_cached_code.load();
  if (code != -1) return code;
  code = WindowsVersionCodeFor(ReadWindowsVersionFacts());
  g_cached_code.store(code);
  return code;
}

std::string GetWindowsVersionName() {
  return WindowsVersionNameFor(GetWindowsVersionCode());
}

bool IsWindows7() { return GetWindowsVersionCode() == 9; }

}  // namespace util
