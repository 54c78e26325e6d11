// Folder permissions for the installed tree: the emulator runs without
// administrator rights and must be able to write everywhere in its folder,
// and no more than that.
// Any thread; no state.
#pragma once

#include <windows.h>

#include <string>

namespace util {

// Allocates (LocalAlloc, 68 bytes) and fills a well-known SID; null on
// failure. The caller frees it with LocalFree.
PSID CreateWellKnownSidAlloc(WELL_KNOWN_SID_TYPE type);

// The access the built-in Users group gets to the install folder: modify
// (read, write, execute, delete), so that the emulator, which runs without
// administrator rights, can write its files there; but neither WRITE_DAC
// nor WRITE_OWNER, so that only administrators may change the folder's
// permissions or take it over.
constexpr DWORD kUsersModifyAccess =
    FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;

// Builds a copy of `old_dacl` (null: an empty list) with two inheritable
// (files and folders) allow entries added: Administrators full access
// (FILE_ALL_ACCESS) and Users kUsersModifyAccess, in that order; a SID that
// cannot be made is left out. Nothing for Everyone. The caller frees
// `*new_dacl` with LocalFree. false when no entry could be made or the
// merge failed.
bool BuildInstallFolderDacl(PACL old_dacl, PACL* new_dacl);

// Adds the entries of BuildInstallFolderDacl to the folder's DACL. false
// for a null/empty path, a path that is not a folder, or when the DACL
// cannot be read or written. Which folder may be granted is the caller's
// decision (installer::ShouldGrantInstallFolder).
bool GrantInstallFolderAccess(const wchar_t* folder);

// A new access list with inheritable full-access entries for
// Administrators and SYSTEM only (in that order). The caller frees
// `*dacl` with LocalFree. false when a SID or the list cannot be made.
bool BuildAdminsAndSystemOnlyDacl(PACL* dacl);

// Creates the folder `path` (its parent must exist) with the access list
// of BuildAdminsAndSystemOnlyDacl, protected from the parent's inherited
// entries, so that no other account may write, rename or delete inside it.
// On a file system without access lists the folder is made all the same.
// false when the folder cannot be made (it exists already, among others):
// an existing folder is never taken over.
bool CreatePrivateFolder(const std::wstring& path);

}  // namespace util
