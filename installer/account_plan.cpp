/*
 * Works out the install plan for an account kind, and finds whether this process runs as
 * LocalSystem by comparing its token's user SID with a SID built for that account.
 */
#include "installer/account_plan.h"

#include <windows.h>

#include "base/scoped_handle.h"

namespace installer {

AccountPlan PlanForAccount(AccountKind account, bool unattended) {
  // A user account keeps the plan's defaults; only kSystem changes fields.
  AccountPlan plan;
  if (account == AccountKind::kSystem) {
    plan.shortcuts_for_all_users = true;
    plan.autostart_for_machine = true;
    plan.taskbar_pin = false;
    // Together with the next line, an unattended system run is the only case with dir_required set
    // and an OpenGL failure that does not end the run.
    plan.dir_required = unattended;
    plan.opengl_failure_ends_run = !unattended;
  }
  return plan;
}

AccountKind CurrentAccountKind() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw))
    return AccountKind::kUser;
  // From here the token is closed on every return.
  base::ScopedKernelHandle token(raw);
  // TOKEN_USER and the SID behind it; a SID is at most 68 bytes.
  alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + 68];
  DWORD size = 0;
  // Any failure here, including a buffer too small for the answer, ends as kUser.
  if (!GetTokenInformation(token.get(), TokenUser, buffer, sizeof(buffer),
                           &size))
    return AccountKind::kUser;
  const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer);
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID system = nullptr;
  if (!AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0,
                                0, 0, 0, &system))
    return AccountKind::kUser;
  const bool is_system = EqualSid(user->User.Sid, system) != FALSE;
  // Freed after the comparison and before the return, so no path leaks it.
  FreeSid(system);
  return is_system ? AccountKind::kSystem : AccountKind::kUser;
}

const char* AccountKindName(AccountKind account) {
  return account == AccountKind::kSystem ? "system" : "user";
}

}  // namespace installer
