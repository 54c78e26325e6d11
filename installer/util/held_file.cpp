/*
 * Holds a file open for reading with read-only sharing so that it stays as it was checked until
 * released. Hold opens the path without following a final reparse point, checks the handle with
 * HoldRefusal, and only then takes over the handle and path. Sha256 hashes through that same
 * handle, and Release or a move gives the hold up. A non-empty path goes with a held handle, so a
 * move clears the source's path as well.
 */
#include "installer/util/held_file.h"

#include <utility>

namespace util {

// Reparse is tested first, so a directory link (DIRECTORY|REPARSE_POINT) gets
// ERROR_CANT_ACCESS_FILE, not ERROR_DIRECTORY.
DWORD HoldRefusal(DWORD attributes, DWORD file_type) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ERROR_CANT_ACCESS_FILE;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_DIRECTORY;
  if (file_type != FILE_TYPE_DISK) return ERROR_INVALID_HANDLE;
  return ERROR_SUCCESS;
}

HeldFile::HeldFile(HeldFile&& other) noexcept
    : handle_(std::move(other.handle_)), path_(std::move(other.path_)) {
  // A moved std::wstring is left valid but unspecified; clearing it keeps the source's path()
  // empty, like its held().
  other.path_.clear();
}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  // Without this guard a self-move would move the path onto itself and then clear it.
  if (this != &other) {
    handle_ = std::move(other.handle_);
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

bool HeldFile::Hold(const std::wstring& path, DWORD* error) {
  // Released first, so a failed Hold leaves nothing held rather than the previous file.
  Release();
  DWORD ignored = 0;
  // Pointing a null `error` at a local lets every later `*error` write stay unconditional.
  if (error == nullptr) error = &ignored;
  *error = ERROR_SUCCESS;
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its
  // target, so the attributes below are the link's and it is refused.
  base::ScopedKernelHandle file(CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) {
    *error = GetLastError();
    return false;
  }
  const DWORD file_type = GetFileType(file.get());
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info)) {
    *error = GetLastError();
    return false;
  }
  *error = HoldRefusal(info.dwFileAttributes, file_type);
  if (*error != ERROR_SUCCESS) return false;
  // On any earlier return the local handle closes as it leaves scope, so a refused file is not
  // kept open.
  handle_ = std::move(file);
  path_ = path;
  return true;
}

FileHash HeldFile::Sha256(const std::atomic<bool>* cancel, size_t chunk) const {
  if (!held()) return FileHash();
  return Sha256OfFile(handle_.get(), cancel, chunk);
}

void HeldFile::Release() {
  handle_.Close();
  path_.clear();
}

}  // namespace util
