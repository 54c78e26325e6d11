// Folder and file helpers for the install steps: the path basics every
// layer shares (separators, existence, the folder walk), creation, deletion
// that survives locked files, replacement and tree copy.
//
// Paths are wide; buffers inside are MAX_PATH (260) characters. All
// functions are stateless, may run on any thread, never throw and never
// write to the log: failure shows only in the result.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>

namespace util {

// True for "\" and "/": Windows takes either as a separator.
bool IsPathSeparator(wchar_t c);

// `path` without the "\" and "/" characters at its end; one that is nothing
// but separators keeps its first ("\" and "\\" give "\"). Pure text, no
// file-system rules: a drive root loses its separator too ("C:\" gives
// "C:", which Windows reads as the current folder of drive C, and still a
// folder), "\\server\share\" gives "\\server\share".
std::wstring WithoutTrailingSeparators(std::wstring path);

// True when a file or folder exists at `path` (GetFileAttributesW answers).
// False for an empty path.
bool PathExists(const std::wstring& path);

// True when `path` names an existing folder. False for an empty path.
bool IsExistingFolder(const std::wstring& path);

// One file or folder met by WalkFolderTree.
struct FolderTreeEntry {
  std::wstring name;      // as listed: "b.txt"
  std::wstring relative;  // below the walk's root, "\"-separated: "a\b.txt"
  std::wstring path;      // the root + "\" + relative
  bool is_folder = false;
  bool is_link = false;  // a reparse point (junction, symbolic link)
  uint64_t size = 0;     // bytes of a file; 0 for a folder
};

// Visits every file and folder below `root` (not `root` itself), depth
// first: a folder just before what it holds, the entries of one folder in
// the order the file system lists them (not sorted). "." and ".." are never
// visited, and a folder that is a reparse point is visited but never gone
// into. `visit` returns false to leave out what a folder holds (its
// answer for a file does not matter). Returns false when `root` or a folder
// below it could not be listed (missing, not a folder, access refused); the
// rest of the tree is walked all the same. `visit` runs on the calling
// thread.
bool WalkFolderTree(const std::wstring& root,
                    const std::function<bool(const FolderTreeEntry&)>& visit);

// false for a null or empty path; CreateDirectoryW; true when the folder was
// created or already existed.
bool CreateDirectoryIfMissing(const wchar_t* path);

// Creates, in order, every folder named by a prefix of `path` that ends just
// before a "\" or "/" (one-character prefixes such as "\" are skipped). The
// text after the last separator is not created: "C:\a\b" creates "C:\a",
// "C:\a\b\" creates both. false for a null/empty path or one longer than
// 260 characters; true at once for a root; else the result of the last
// creation (false when the path has no separator at all).
bool CreateParentFolders(const wchar_t* path);

// SHGetSpecialFolderPathW(NULL, csidl, create); empty on failure.
std::wstring GetSpecialFolderPath(int csidl, bool create);

// Text after the last "\" or "/" (the whole path when there is none).
std::wstring FileNameOf(const std::wstring& path);
// Text up to and including the last "\" or "/" (empty when there is none).
std::wstring DirectoryOf(const std::wstring& path);
// Appends "\" to a non-empty path that lacks it (PathAddBackslashW rules,
// at most 260 characters). Always true.
bool AddTrailingBackslash(std::wstring* path);

// Deletes a file even when it is in use. true when there is nothing to
// delete (no such path, or a folder) or the delete succeeded. A file that
// cannot be deleted but can be renamed (a running program or a loaded
// library) is renamed to path + ".tmp"; that copy is deleted if possible,
// otherwise scheduled for deletion at the next reboot, and the result is
// false because the original could not be deleted directly.
bool DeleteFileForce(const std::wstring& path);

// True when `path` exists and is a reparse point: a junction, a symbolic
// link, a mount point (FILE_ATTRIBUTE_REPARSE_POINT as GetFileAttributesW
// reports it; Wine reports a Unix symbolic link to a folder so).
bool IsReparsePoint(const std::wstring& path);

// True when a folder or file on the way from `root` to `path` is a reparse
// point: each of root\a, root\a\b, ... up to `path` itself (`root` is not
// looked at). `root` and `path` are full paths (path_confinement.h's
// FullPathOf), `root` without a trailing separator; a `path` outside
// `root` answers true (it is no place below the root at all). A component
// that does not exist ends the look: what is missing is no link yet.
//
// The installer runs elevated and writes, grants and deletes in folders a
// normal process controls: a link planted there would send that work to
// any folder on the machine.
bool HasLinkBelow(const std::wstring& root, const std::wstring& path);

// Removes a folder and everything in it; a file of that name is deleted
// too, unless `folder` ends in a separator (then it names a folder only,
// and a plain file in its place stays). Never descends through a reparse point:
// a link met on the way (or `folder` itself being one) is removed as a link,
// and what it points at stays untouched. Read-only files are deleted; a file
// that cannot be deleted (in use) stays, and so does its folder. Does nothing
// for an empty path. Always true.
bool DeleteFolderTree(const std::wstring& folder);

// Copies `source` over `target`, moving a locked target out of the way as
// DeleteFileForce does. false when the source does not exist or both name
// the same file (compared without regard to case); else true (the copy's own
// result is not checked; callers verify the target where it matters).
bool ReplaceFileForce(const std::wstring& source, const std::wstring& target);

// Copies a folder tree. With `overwrite`, existing target files are replaced
// (ReplaceFileForce); without it only missing files are copied. Subfolders
// whose names begin with "." and reparse points are skipped. false when the
// source does not exist; else the result of the last file or folder handled.
bool CopyFolderTree(const std::wstring& source, const std::wstring& target,
                    bool overwrite);

}  // namespace util
