// Folder permissions for the installed tree: the emulator runs without
// administrator rights and must be able to write everywhere in its folder.
// Any thread; no state.
#pragma once

#include <windows.h>

#include <string>

namespace util {

// Allocates (LocalAlloc, 68 bytes) and fills a well-known SID; null on
// failure. The caller frees it with LocalFree.
PSID CreateWellKnownSidAlloc(WELL_KNOWN_SID_TYPE type);

// Builds a copy of `old_dacl` (null: an empty list) with inheritable
// full-access entries added for Everyone, Administrators and Users, in that
// order; a SID that cannot be made is left out. The caller frees `*new_dacl`
// with LocalFree. false when no entry could be made or the merge failed.
bool BuildFullAccessDacl(PACL old_dacl, PACL* new_dacl);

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

// Adds inheritable full-access entries for Everyone, Administrators and
// Users to the folder's DACL. false for a null/empty path, a path that is
// not a folder, or when the DACL cannot be read or written.
bool GrantFolderFullAccess(const wchar_t* folder);

}  // namespace util
