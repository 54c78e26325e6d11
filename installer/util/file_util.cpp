#include "installer/util/file_util.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "base/scoped_handle.h"
#include "installer/util/path_confinement.h"
#include "installer/util/string_conv.h"

namespace util {

namespace {

// Lists the folder `relative` below `root` (the root itself when empty) and
// goes down into the folders that `visit` lets in. False when this folder or
// one below it could not be listed.
bool WalkBelow(const std::wstring& root, const std::wstring& relative,
               const std::function<bool(const FolderTreeEntry&)>& visit) {
  const std::wstring folder = relative.empty() ? root : root + L"\\" + relative;
  WIN32_FIND_DATAW data;
  base::ScopedFindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &data));
  if (!find.valid()) return false;
  bool listed = true;
  do {
    FolderTreeEntry entry;
    entry.name = data.cFileName;
    if (entry.name == L"." || entry.name == L"..") continue;
    entry.relative =
        relative.empty() ? entry.name : relative + L"\\" + entry.name;
    entry.path = folder + L"\\" + entry.name;
    entry.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.is_link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!entry.is_folder)
      entry.size =
          (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (visit(entry) && entry.is_folder && !entry.is_link &&
        !WalkBelow(root, entry.relative, visit))
      listed = false;
  } while (FindNextFileW(find.get(), &data));
  return listed;
}

// A file that cannot be deleted in place (an image mapped by a running
// program or a loaded library refuses deletion but allows renaming) is moved
// aside to "<path>.tmp", which is then deleted or, if it is still in use,
// left to the next reboot. When even the rename is refused (another process
// holds the file without delete sharing) the original itself is scheduled,
// so that the file goes away at the next reboot in either case.
void MoveAsideAndSchedule(const std::wstring& path) {
  std::wstring aside = path + L".tmp";
  if (!MoveFileExW(path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return;
  }
  if (!DeleteFileW(aside.c_str()))
    MoveFileExW(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// Creates `target` and the folders above it that are missing.
void MakeFolderWithParents(const std::wstring& target) {
  if (IsExistingFolder(target)) return;
  // With the trailing separator the target folder itself is created too.
  std::wstring folder = target;
  AddTrailingBackslash(&folder);
  CreateParentFolders(folder.c_str());
}

// Deletes a file, read-only or not; one in use stays.
void DeleteOneFile(const std::wstring& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  DeleteFileW(path.c_str());
}

// Deletes what `folder` holds, depth first. A folder that is a reparse point
// is only removed itself (RemoveDirectoryW removes the link, not its target);
// nothing below it is listed.
void DeleteFolderContents(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  base::ScopedFindHandle find(
      FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (!find.valid()) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + L"\\" + name;
    const DWORD attributes = found.dwFileAttributes;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      DeleteOneFile(path, attributes);
      continue;
    }
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      DeleteFolderContents(path);
    RemoveDirectoryW(path.c_str());
  } while (FindNextFileW(find.get(), &found));
}

}  // namespace

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring WithoutTrailingSeparators(std::wstring path) {
  while (path.size() > 1 && IsPathSeparator(path.back())) path.pop_back();
  return path;
}

bool PathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsExistingFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WalkFolderTree(const std::wstring& root,
                    const std::function<bool(const FolderTreeEntry&)>& visit) {
  return WalkBelow(root, std::wstring(), visit);
}

bool CreateDirectoryIfMissing(const wchar_t* path) {
  if (path == nullptr || path[0] == 0) return false;
  if (CreateDirectoryW(path, nullptr)) return true;
  return GetLastError() == ERROR_ALREADY_EXISTS;
}

bool CreateParentFolders(const wchar_t* path) {
  if (path == nullptr || path[0] == 0) return false;
  std::wstring text(path);
  if (text.size() > MAX_PATH) return false;
  if (PathIsRootW(path)) return true;
  bool result = false;
  for (size_t i = 2; i < text.size(); ++i) {
    if (IsPathSeparator(text[i]))
      result = CreateDirectoryIfMissing(text.substr(0, i).c_str());
  }
  return result;
}

std::wstring GetSpecialFolderPath(int csidl, bool create) {
  wchar_t buffer[MAX_PATH] = {0};
  if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, create ? TRUE : FALSE))
    return std::wstring();
  return buffer;
}

std::wstring FileNameOf(const std::wstring& path) {
  size_t pos = path.find_last_of(L"\\/");
  return pos == std::wstring::npos ? path : path.substr(pos + 1);
}

std::wstring DirectoryOf(const std::wstring& path) {
  size_t pos = path.find_last_of(L"\\/");
  return pos == std::wstring::npos ? std::wstring() : path.substr(0, pos + 1);
}

bool AddTrailingBackslash(std::wstring* path) {
  if (path == nullptr || path->empty() || path->size() >= MAX_PATH - 1)
    return true;
  if (path->back() != L'\\') path->push_back(L'\\');
  return true;
}

bool DeleteFileForce(const std::wstring& path) {
  if (path.empty() || !PathExists(path) || IsExistingFolder(path)) return true;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (DeleteFileW(path.c_str())) return true;
  MoveAsideAndSchedule(path);
  return false;
}

bool IsReparsePoint(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool HasLinkBelow(const std::wstring& root, const std::wstring& path) {
  if (!IsPathWithin(path, root)) return true;
  for (size_t at = root.size(); at < path.size();) {
    size_t end = path.find(L'\\', at + 1);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring component = path.substr(0, end);
    if (end > at + 1) {
      const DWORD attributes = GetFileAttributesW(component.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return false;
      if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
    }
    at = end;
  }
  return false;
}

bool DeleteFolderTree(const std::wstring& folder) {
  if (folder.empty()) return true;
  const std::wstring target = WithoutTrailingSeparators(folder);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // A path ending in a separator names a folder: a plain file standing in
    // its place is not what the caller meant to remove.
    if (target.size() == folder.size()) DeleteOneFile(target, attributes);
    return true;
  }
  // A link is removed as a link; RemoveDirectoryW never follows it.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    DeleteFolderContents(target);
  RemoveDirectoryW(target.c_str());
  return true;
}

bool ReplaceFileForce(const std::wstring& source, const std::wstring& target) {
  if (!PathExists(source) || EqualsIgnoreCase(source, target)) return false;
  if (PathExists(target)) {
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  } else {
    CreateParentFolders(DirectoryOf(target).c_str());
  }
  if (!DeleteFileW(target.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
    MoveAsideAndSchedule(target);
  // The copy's result is the answer: a target that stayed locked (could not
  // even be moved aside) must not be reported as replaced.
  return CopyFileW(source.c_str(), target.c_str(), FALSE) != FALSE;
}

bool CopyFolderTree(const std::wstring& source, const std::wstring& target,
                    bool overwrite) {
  MakeFolderWithParents(target);
  if (!PathExists(source)) return false;
  bool result = true;
  const bool listed = WalkFolderTree(source, [&](const FolderTreeEntry& entry) {
    const std::wstring to = target + L"\\" + entry.relative;
    if (entry.is_link) return false;  // never what a link points at
    if (entry.is_folder) {
      if (entry.name[0] == L'.') return false;  // hidden tool folders
      MakeFolderWithParents(to);
      return true;
    }
    if (overwrite) {
      if (!ReplaceFileForce(entry.path, to)) result = false;
    } else if (!PathExists(to)) {
      if (!CopyFileW(entry.path.c_str(), to.c_str(), TRUE)) result = false;
    }
    return true;
  });
  return listed && result;
}

}  // namespace util
