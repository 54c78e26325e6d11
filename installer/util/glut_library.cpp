/*
 * Puts the library carried as a resource on disk for the OpenGL probe. WriteGlutLibrary copies the
 * resource bytes into a new file. ProbeFolderParent picks where the probe's folder goes.
 * ProbeLibrary::Create makes a freshly named folder through CreatePrivateFolder, writes
 * "glut32.dll" into it and keeps both paths, which Remove and the destructor use to delete them
 * again.
 */
#include "installer/util/glut_library.h"

#include <windows.h>

#include <cwchar>

#include "base/scoped_handle.h"
#include "installer/util/file_util.h"
#include "installer/util/resource_util.h"
#include "installer/util/security_util.h"

namespace util {

namespace {

// Only ERROR_ALREADY_EXISTS moves Create on to the next name; any other failure ends it at once.
constexpr int kFolderAttempts = 16;

// Strips every trailing separator: "C:\Windows\" gives "C:\Windows". A path made only of
// separators becomes empty, which Create refuses.
std::wstring WithoutTrailingSeparator(std::wstring folder) {
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
    folder.pop_back();
  return folder;
}

}  // namespace

bool WriteGlutLibrary(const std::wstring& target) {
  HMODULE module = ResourceModule();
  HRSRC resource = FindResourceW(module, L"OPENG32LDLL", L"APP");
  if (resource == nullptr) return false;
  DWORD size = SizeofResource(module, resource);
  HGLOBAL loaded = LoadResource(module, resource);
  const void* data = loaded == nullptr ? nullptr : LockResource(loaded);
  if (data == nullptr || size == 0) return false;

  bool written = false;
  {
    // The handle lives in its own block so it is closed before the delete below; without sharing,
    // an open handle would block that delete.
    base::ScopedKernelHandle file(CreateFileW(target.c_str(), GENERIC_WRITE, 0,
                                              nullptr, CREATE_NEW,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    DWORD done = 0;
    written = WriteFile(file.get(), data, size, &done, nullptr) && done == size;
  }
  // A truncated library would make the probe fail in confusing ways.
  if (!written) DeleteFileW(target.c_str());
  return written;
}

std::wstring ProbeFolderParent() {
  wchar_t windows[MAX_PATH] = {0};
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  // A result of MAX_PATH or more is the size needed, so the path did not fit.
  if (length != 0 && length < MAX_PATH) {
    const std::wstring temp = WithoutTrailingSeparator(windows) + L"\\Temp";
    if (IsExistingFolder(temp)) return temp;
  }
  wchar_t temp[MAX_PATH + 1] = {0};
  // GetTempPathW ends its path with a backslash, which is stripped; a length above MAX_PATH means
  // it did not fit.
  const DWORD temp_length = GetTempPathW(MAX_PATH + 1, temp);
  if (temp_length == 0 || temp_length > MAX_PATH) return std::wstring();
  return WithoutTrailingSeparator(temp);
}

ProbeLibrary::~ProbeLibrary() { Remove(); }

bool ProbeLibrary::Create(const std::wstring& parent) {
  // Clears any earlier probe first so a second Create leaves nothing behind.
  Remove();
  const std::wstring base = WithoutTrailingSeparator(parent);
  if (base.empty()) return false;
  for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
    wchar_t name[64];
    // The attempt number keeps each retry's name different even within one tick.
    std::swprintf(name, sizeof(name) / sizeof(name[0]), L"QivGlProbe%lu_%lu_%d",
                  static_cast<unsigned long>(GetCurrentProcessId()),
                  static_cast<unsigned long>(GetTickCount()), attempt);
    const std::wstring folder = base + L"\\" + name;
    if (!CreatePrivateFolder(folder)) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return false;
    }
    // Both paths are set before the write, so Remove below deletes the folder just made.
    folder_ = folder;
    library_path_ = folder + L"\\glut32.dll";
    if (WriteGlutLibrary(library_path_)) return true;
    Remove();
    return false;
  }
  return false;
}

void ProbeLibrary::Remove() {
  if (!library_path_.empty() && PathExists(library_path_))
    DeleteFileForce(library_path_);
  // RemoveDirectoryW removes only an empty folder, so a folder still holding a renamed copy stays.
  // The paths are cleared either way.
  if (!folder_.empty()) RemoveDirectoryW(folder_.c_str());
  library_path_.clear();
  folder_.clear();
}

}  // namespace util
