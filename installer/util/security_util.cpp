/*
 * Builds Windows access lists from well-known SIDs and applies them to folders. An existing folder
 * gets its list merged with Administrators and Users grants; a new folder gets a fresh, protected
 * list for Administrators and SYSTEM only. SIDs are held in ScopedLocalMemory until
 * SetEntriesInAclW has built the list.
 */
#include "installer/util/security_util.h"

#include <aclapi.h>
#include <shlwapi.h>

#include "base/scoped_handle.h"

namespace util {

namespace {

// SECURITY_MAX_SID_SIZE: large enough for every well-known SID.
constexpr DWORD kSidBytes = 68;

}  // namespace

PSID CreateWellKnownSidAlloc(WELL_KNOWN_SID_TYPE type) {
  // On any failure the buffer stays with `sid`; Release hands ownership to the caller only on
  // success.
  base::ScopedLocalMemory sid(LocalAlloc(LMEM_FIXED, kSidBytes));
  if (!sid.valid()) return nullptr;
  DWORD size = kSidBytes;
  if (!CreateWellKnownSid(type, nullptr, sid.get(), &size)) return nullptr;
  return sid.Release();
}

bool BuildInstallFolderDacl(PACL old_dacl, PACL* new_dacl) {
  if (new_dacl == nullptr) return false;
  *new_dacl = nullptr;
  const struct {
    WELL_KNOWN_SID_TYPE trustee;
    DWORD access;
  } kGrants[] = {
      {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
      {WinBuiltinUsersSid, kUsersModifyAccess},
  };
  // The entries point at these SIDs, so they must outlive SetEntriesInAclW, which copies them into
  // the new list.
  base::ScopedLocalMemory sids[2];
  EXPLICIT_ACCESS_W entries[2] = {};
  // count covers only the SIDs actually made, so the entries stay packed: if Administrators fails,
  // Users lands in slot 0 and count is 1.
  ULONG count = 0;
  for (const auto& grant : kGrants) {
    PSID sid = CreateWellKnownSidAlloc(grant.trustee);
    if (sid == nullptr) continue;  // left out; the next one moves up
    sids[count].Reset(sid);
    EXPLICIT_ACCESS_W& entry = entries[count++];
    entry.grfAccessPermissions = grant.access;
    // GRANT_ACCESS merges with the entries already in old_dacl rather than replacing those of the
    // same trustee.
    entry.grfAccessMode = GRANT_ACCESS;
    entry.grfInheritance = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
    entry.Trustee.ptstrName = static_cast<LPWSTR>(sid);
  }
  if (count == 0) return false;
  return SetEntriesInAclW(count, entries, old_dacl, new_dacl) == ERROR_SUCCESS;
}

bool BuildAdminsAndSystemOnlyDacl(PACL* dacl) {
  if (dacl == nullptr) return false;
  *dacl = nullptr;
  const WELL_KNOWN_SID_TYPE kTrustees[] = {WinBuiltinAdministratorsSid,
                                           WinLocalSystemSid};
  base::ScopedLocalMemory sids[2];
  EXPLICIT_ACCESS_W entries[2] = {};
  for (ULONG i = 0; i < 2; ++i) {
    sids[i].Reset(CreateWellKnownSidAlloc(kTrustees[i]));
    if (!sids[i].valid()) return false;
    EXPLICIT_ACCESS_W& entry = entries[i];
    entry.grfAccessPermissions = FILE_ALL_ACCESS;
    entry.grfAccessMode = SET_ACCESS;
    entry.grfInheritance = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
    entry.Trustee.ptstrName = static_cast<LPWSTR>(sids[i].get());
  }
  return SetEntriesInAclW(2, entries, nullptr, dacl) == ERROR_SUCCESS;
}

bool CreatePrivateFolder(const std::wstring& path) {
  if (path.empty()) return false;
  base::ScopedLocalMemory dacl;
  SECURITY_DESCRIPTOR descriptor;
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, FALSE};
  // SE_DACL_PROTECTED keeps the parent's inheritable entries from reaching the folder, so only the
  // two entries apply. `descriptor` and the list must live until CreateDirectoryW has used them.
  if (BuildAdminsAndSystemOnlyDacl(reinterpret_cast<PACL*>(dacl.Receive())) &&
      InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
      SetSecurityDescriptorDacl(&descriptor, TRUE,
                                static_cast<PACL>(dacl.get()), FALSE) &&
      SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED,
                                   SE_DACL_PROTECTED)) {
    attributes.lpSecurityDescriptor = &descriptor;
  } else {
    // No list can be made: no folder either, rather than an open one.
    return false;
  }
  return CreateDirectoryW(path.c_str(), &attributes) != FALSE;
}

bool GrantInstallFolderAccess(const wchar_t* folder) {
  if (folder == nullptr || folder[0] == 0 || !PathIsDirectoryW(folder))
    return false;
  PACL old_dacl = nullptr;  // points into `descriptor`
  base::ScopedLocalMemory descriptor;
  // The old list lives inside `descriptor`, which must stay held until BuildInstallFolderDacl has
  // copied it.
  if (GetNamedSecurityInfoW(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, &old_dacl, nullptr,
                            reinterpret_cast<PSECURITY_DESCRIPTOR*>(
                                descriptor.Receive())) != ERROR_SUCCESS)
    return false;
  base::ScopedLocalMemory new_dacl;
  if (!BuildInstallFolderDacl(old_dacl,
                              reinterpret_cast<PACL*>(new_dacl.Receive())))
    return false;
  // SetNamedSecurityInfoW takes a non-const name, hence the cast; only the DACL is written, and
  // the owner and group are left as they are.
  return SetNamedSecurityInfoW(const_cast<LPWSTR>(folder), SE_FILE_OBJECT,
                               DACL_SECURITY_INFORMATION, nullptr, nullptr,
                               static_cast<PACL>(new_dacl.get()),
                               nullptr) == ERROR_SUCCESS;
}

}  // namespace util
