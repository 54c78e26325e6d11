/*
 * Starts a program from a token copy lowered to the medium integrity level, falling back to a
 * plain start. StartAtMediumIntegrity opens and duplicates the process token, labels the copy with
 * the medium SID and hands it to StartProcess; each failure returns its GetLastError() at once.
 * The public functions restore that error with SetLastError after the scoped handles have closed.
 */
#include "installer/medium_integrity.h"

#include <windows.h>

#include <vector>

#include "base/scoped_handle.h"
#include "simlog/log.h"

namespace installer {

namespace {

// DUPLICATE for DuplicateTokenEx, ADJUST_DEFAULT for setting the integrity label, ASSIGN_PRIMARY
// for CreateProcessAsUserW, QUERY for reading the token.
constexpr DWORD kTokenAccess =
    TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ADJUST_DEFAULT | TOKEN_ASSIGN_PRIMARY;

struct SidTraits {
  typedef PSID Handle;
  static Handle Null() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  // FreeSid returns null on success, so Close reports true exactly then.
  static bool Close(Handle h) { return FreeSid(h) == nullptr; }
};
typedef base::ScopedHandle<SidTraits> ScopedSid;

// CreateProcessW or CreateProcessAsUserW (with `token`) of a writable copy
// of `command_line`; closes the process and thread handles. 0 on success,
// else the call's GetLastError().
DWORD StartProcess(HANDLE token, const std::wstring& command_line) {
  // CreateProcessW may write into its command line, so it gets a null-terminated writable copy
  // instead of the string's own buffer.
  std::vector<wchar_t> buffer(command_line.begin(), command_line.end());
  buffer.push_back(0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  BOOL ok = token != nullptr
                ? CreateProcessAsUserW(token, nullptr, buffer.data(), nullptr,
                                       nullptr, FALSE, 0, nullptr, nullptr,
                                       &startup, &info)
                : CreateProcessW(nullptr, buffer.data(), nullptr, nullptr,
                                 FALSE, 0, nullptr, nullptr, &startup, &info);
  // The error is read before the handle closes below can overwrite it.
  if (!ok) return GetLastError();
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return 0;
}

// Each step in turn: 0 when the process started, else the failing step's
// GetLastError(), read before any owner closes its handle.
DWORD StartAtMediumIntegrity(const std::wstring& command_line) {
  // Each return reads GetLastError() before the scoped owners close their handles on leaving the
  // function.
  base::ScopedKernelHandle own;
  if (!OpenProcessToken(GetCurrentProcess(), kTokenAccess, own.Receive()))
    return GetLastError();
  base::ScopedKernelHandle token;
  if (!DuplicateTokenEx(own.get(), kTokenAccess, nullptr, SecurityImpersonation,
                        TokenPrimary, token.Receive()))
    return GetLastError();
  SID_IDENTIFIER_AUTHORITY authority = {SECURITY_MANDATORY_LABEL_AUTHORITY};
  ScopedSid sid;
  if (!AllocateAndInitializeSid(&authority, 1, SECURITY_MANDATORY_MEDIUM_RID, 0,
                                0, 0, 0, 0, 0, 0, sid.Receive()))
    return GetLastError();
  TOKEN_MANDATORY_LABEL label = {};
  label.Label.Attributes = SE_GROUP_INTEGRITY;
  label.Label.Sid = sid.get();
  // The size covers the structure plus the SID it points to.
  if (!SetTokenInformation(token.get(), TokenIntegrityLevel, &label,
                           sizeof(label) + GetLengthSid(sid.get())))
    return GetLastError();
  return StartProcess(token.get(), command_line);
}

}  // namespace

bool RunAsMediumIntegrity(const std::wstring& command_line) {
  const DWORD error = StartAtMediumIntegrity(command_line);
  if (error == 0) return true;
  // Restored because closing the handles after StartAtMediumIntegrity returned may have changed
  // the thread's last error.
  SetLastError(error);
  return false;
}

// Codes 6 and below give false and 7 and above give true; for example 6 is false and 7 is true.
bool HasIntegrityLevels(int os_version_code) { return os_version_code > 6; }

LaunchRoute StartEmulatorProcess(const std::wstring& command_line,
                                 int os_version_code) {
  if (HasIntegrityLevels(os_version_code)) {
    if (RunAsMediumIntegrity(command_line))
      return LaunchRoute::kMediumIntegrity;
    QIV_DLOG("RunAsMediumIntegrity failed: %lu", GetLastError());
  }
  // Reached on a system without integrity levels or after the lowered start failed; that failure
  // is only logged, and the caller sees this start's error instead.
  const DWORD error = StartProcess(nullptr, command_line);
  if (error == 0) return LaunchRoute::kPlainProcess;
  SetLastError(error);
  return LaunchRoute::kFailed;
}

}  // namespace installer
