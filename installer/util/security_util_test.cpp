#include "installer/util/security_util.h"

#include <aclapi.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <vector>

#include "base/scoped_handle.h"
#include "testing/test_folder.h"

namespace util {

namespace {

// The allow entries of `dacl` for `type` that child files and folders
// inherit: their access masks, in order.
std::vector<DWORD> InheritedGrants(PACL dacl, WELL_KNOWN_SID_TYPE type) {
  base::ScopedLocalMemory sid(CreateWellKnownSidAlloc(type));
  std::vector<DWORD> masks;
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const BYTE kInherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    if (EqualSid(&allowed->SidStart, sid.get()) &&
        (allowed->Header.AceFlags & kInherit) == kInherit)
      masks.push_back(allowed->Mask);
  }
  return masks;
}

TEST(SecurityUtilTest, WellKnownSid) {
  base::ScopedLocalMemory everyone(CreateWellKnownSidAlloc(WinWorldSid));
  ASSERT_NE(nullptr, everyone.get());
  EXPECT_TRUE(IsWellKnownSid(everyone.get(), WinWorldSid));
  EXPECT_EQ(nullptr,
            CreateWellKnownSidAlloc(static_cast<WELL_KNOWN_SID_TYPE>(9999)));
}

// The probe library's folder: administrators and SYSTEM, nobody else.
TEST(SecurityUtilTest, AdminsAndSystemOnlyDacl) {
  base::ScopedLocalMemory dacl;
  ASSERT_TRUE(
      BuildAdminsAndSystemOnlyDacl(reinterpret_cast<PACL*>(dacl.Receive())));
  PACL list = static_cast<PACL>(dacl.get());
  ASSERT_EQ(2u, list->AceCount);
  const std::vector<DWORD> full = {FILE_ALL_ACCESS};
  EXPECT_EQ(full, InheritedGrants(list, WinBuiltinAdministratorsSid));
  EXPECT_EQ(full, InheritedGrants(list, WinLocalSystemSid));
  EXPECT_TRUE(InheritedGrants(list, WinWorldSid).empty());
  EXPECT_TRUE(InheritedGrants(list, WinBuiltinUsersSid).empty());
}

// A private folder is made fresh or not at all: an existing one is never
// taken over.
TEST(SecurityUtilTest, PrivateFolderIsNewOrNothing) {
  TestFolder folder;
  const std::wstring path = folder.Child(L"private");
  ASSERT_TRUE(CreatePrivateFolder(path));
  EXPECT_TRUE(PathIsDirectoryW(path.c_str()));
  EXPECT_FALSE(CreatePrivateFolder(path));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  EXPECT_FALSE(CreatePrivateFolder(std::wstring()));
  // The list itself is BuildAdminsAndSystemOnlyDacl's (above). It cannot
  // be read back here: Wine answers a file's security with a list made
  // from the Unix permissions, not the one the folder was made with.
  RemoveDirectoryW(path.c_str());
}

// Who gets what, read back from the list itself: administrators full
// control, users modify, everyone nothing. Users may write the emulator's
// files but not change the permissions or take the folder over.
TEST(SecurityUtilTest, DaclGrantsAdministratorsFullAndUsersModify) {
  base::ScopedLocalMemory dacl;
  ASSERT_TRUE(
      BuildInstallFolderDacl(nullptr, reinterpret_cast<PACL*>(dacl.Receive())));
  PACL acl = static_cast<PACL>(dacl.get());
  ASSERT_EQ(2, acl->AceCount);
  const struct {
    WELL_KNOWN_SID_TYPE trustee;
    std::vector<DWORD> masks;
  } cases[] = {
      {WinBuiltinAdministratorsSid, {FILE_ALL_ACCESS}},
      {WinBuiltinUsersSid, {kUsersModifyAccess}},
      {WinWorldSid, {}},
      {WinAuthenticatedUserSid, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.masks, InheritedGrants(acl, c.trustee)) << c.trustee;
  EXPECT_EQ(0u, kUsersModifyAccess & (WRITE_DAC | WRITE_OWNER));
  EXPECT_EQ(FILE_GENERIC_WRITE, kUsersModifyAccess & FILE_GENERIC_WRITE);
  EXPECT_EQ(static_cast<DWORD>(DELETE), kUsersModifyAccess & DELETE);
}

// The folder's present entries are kept beside the new ones.
TEST(SecurityUtilTest, DaclKeepsTheFoldersEntries) {
  TestFolder folder;
  PACL old_dacl = nullptr;
  base::ScopedLocalMemory descriptor;
  ASSERT_EQ(ERROR_SUCCESS,
            GetNamedSecurityInfoW(
                folder.path().c_str(), SE_FILE_OBJECT,
                DACL_SECURITY_INFORMATION, nullptr, nullptr, &old_dacl, nullptr,
                reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.Receive())));
  ASSERT_NE(nullptr, old_dacl);
  base::ScopedLocalMemory dacl;
  ASSERT_TRUE(BuildInstallFolderDacl(old_dacl,
                                     reinterpret_cast<PACL*>(dacl.Receive())));
  PACL acl = static_cast<PACL>(dacl.get());
  EXPECT_GE(acl->AceCount, old_dacl->AceCount);
  EXPECT_EQ(std::vector<DWORD>{kUsersModifyAccess},
            InheritedGrants(acl, WinBuiltinUsersSid));
}

// Wine accepts the new DACL without keeping it (it derives a folder's DACL
// from the Unix mode), so under Wine only the call's answer is checked.
TEST(SecurityUtilTest, GrantOnFoldersOnly) {
  TestFolder folder;
  ASSERT_TRUE(WriteTestFile(folder.Child(L"file.txt"), "x"));
  EXPECT_TRUE(GrantInstallFolderAccess(folder.path().c_str()));
  EXPECT_FALSE(GrantInstallFolderAccess(nullptr));
  EXPECT_FALSE(GrantInstallFolderAccess(L""));
  EXPECT_FALSE(GrantInstallFolderAccess(folder.Child(L"file.txt").c_str()));
  EXPECT_FALSE(GrantInstallFolderAccess(folder.Child(L"missing").c_str()));
}

}  // namespace

}  // namespace util
