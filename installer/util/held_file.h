// HeldFile: a file kept open so that nobody can change it between being
// checked and being used. The installer hashes a downloaded pack and then
// unpacks it; the pack folder is writable by a normal user, so without a
// hold the checked file could be swapped before the extractor opens it.
//
// The hold is a GENERIC_READ handle that shares reading only: while it is
// open no process can open the file for writing or for deletion, so it can
// be neither written, truncated, renamed nor deleted (and Windows refuses
// to rename a folder above an open file). Readers still get in: the 7z
// extractor (installer/extract_7z.cpp) and the ZIP reader (minizip's
// iowin32) open their archive with GENERIC_READ and FILE_SHARE_READ, which
// is compatible. A reader that asked for write access, or that shared
// nothing (share mode 0), would fail while the file is held.
//
// A path that is a reparse point (a symbolic link, a junction, a mount
// point) is refused, never followed: its target may lie anywhere.
//
// Threads: one thread at a time uses a HeldFile; moving it hands the hold
// over.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <string>

#include "base/scoped_handle.h"
#include "installer/util/sha256.h"

namespace util {

// Why a file with `attributes` (GetFileInformationByHandle of a handle
// opened with FILE_FLAG_OPEN_REPARSE_POINT) and of `file_type` (GetFileType)
// may not be held: ERROR_CANT_ACCESS_FILE for a reparse point,
// ERROR_DIRECTORY for a folder, ERROR_INVALID_HANDLE for anything but a disk
// file; ERROR_SUCCESS when it may.
DWORD HoldRefusal(DWORD attributes, DWORD file_type);

class HeldFile {
 public:
  HeldFile() = default;
  HeldFile(HeldFile&& other) noexcept;
  HeldFile& operator=(HeldFile&& other) noexcept;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile() = default;  // releases the hold

  // Releases any earlier hold, then opens `path`. False when it cannot be
  // opened (a missing file, or one somebody else holds open for writing:
  // `*error` gets GetLastError()) or HoldRefusal refuses it (`*error` gets
  // its code); then nothing is held. `error` may be null. Only the last
  // component is looked at: links on the way to it are the caller's to
  // refuse (HasLinkBelow, file_util.h).
  bool Hold(const std::wstring& path, DWORD* error);

  bool held() const { return handle_.valid(); }
  // The path given to Hold; empty when nothing is held.
  const std::wstring& path() const { return path_; }
  // The handle, owned by this object (null when nothing is held). Its file
  // pointer belongs to Sha256.
  HANDLE handle() const { return handle_.get(); }

  // The SHA-256 of the whole file (Sha256OfFile on the held handle);
  // kReadFailed when nothing is held.
  FileHash Sha256(const std::atomic<bool>* cancel,
                  size_t chunk = kHashChunkBytes) const;

  // Closes the handle: the file is free again. Safe when nothing is held.
  void Release();

 private:
  base::ScopedKernelHandle handle_;
  std::wstring path_;
};

}  // namespace util
