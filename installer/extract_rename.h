#pragma once

#include <windows.h>

#include <string>

namespace installer {

// Moving a finished part file over its target through the handle it was
// written with.
//
// MoveFileExW takes paths: it opens the part file again (looking its path
// up once more), renames it and closes it, and the extractor would then
// look the target up again to set its attributes. For a pack of thousands
// of small files those calls cost more than writing the files (under Wine
// each is a round trip to the server). The rename call of the native API,
// NtSetInformationFile with FileRenameInformation (on every Windows NT
// version; MoveFileExW is built on it), works on the open handle instead.
// It needs the target as an NT path ("\??\C:\..."); paths without one, a
// system without the call, and every failure are left to MoveFileExW, which
// also knows what to do about a read-only target.

// The NT form of `full_path` (a full path as GetFullPathNameW gives it):
// "\??\C:\dir\name" for "C:\dir\name", "\??\UNC\server\share\name" for
// "\\server\share\name", "\??\..." for "\\?\...". Empty for anything else
// (relative paths, device paths "\\.\...", a drive without a "\"). Pure;
// any thread.
std::wstring NtPathForRename(const std::wstring& full_path);

// Renames the file open as `file` (opened with DELETE access) to
// `target`, replacing a file of that name unless it is open (or read-only:
// Windows refuses to replace one, Wine does not).
// True when renamed; false, with the file keeping its name, when the call
// is missing, `target` has no NT form or the rename fails. Any thread.
bool RenameOpenFile(HANDLE file, const std::wstring& target);

}  // namespace installer
