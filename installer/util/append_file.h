// AppendFile: a file named by an untrusted path, opened by this elevated
// process for appending only ("-log:PATH").
//
// Whoever wrote the command line, the path may lead through folders that a
// normal user controls, and the process runs as administrator: a junction
// or symbolic link planted on the way, or a hard link to a system file put
// where the file is expected, would make it write into a file the user may
// not touch. So:
//   - the path is full ("X:\..." or "\\server\share\..."), names no device
//     and its folder exists (no folder is made for it);
//   - every folder below the volume's root is opened and held, without
//     sharing deletion, before the file is opened, and none may be a
//     reparse point: on Windows a held folder can be neither renamed nor
//     deleted, so none can be swapped for a link between the check and the
//     open (wine applies no sharing to folders: there the folders are
//     looked at again once the file is open);
//   - the file itself is opened without following a reparse point, and
//     is refused (DecideAppendTarget) when it is one, when it is no plain
//     disk file, when it has more than one name (a hard link), or when it
//     belongs to another owner than this account, its default owner
//     (Administrators when elevated) or the system;
//   - it is only ever appended to: nothing of an existing file is
//     overwritten. Others may read it meanwhile, not write or delete it.
//
// Threads: any thread; one thread at a time per object.
#pragma once

#include <windows.h>

#include <string>

#include "base/scoped_handle.h"

namespace util {

enum class AppendRefusal {
  kNone,
  kNotFullPath,   // relative, a device, "\\?\" or "\\.\" path
  kNoFolder,      // its folder is missing or cannot be held
  kLinkOnTheWay,  // a folder on the way is a reparse point
  kCannotOpen,    // CreateFileW failed (access denied, a folder, ...)
  kReparsePoint,  // the file is a symbolic link or another reparse point
  kNotPlainFile,  // a folder, a device, a pipe
  kHardLinked,    // the file has more than one name
  kForeignOwner,  // the file belongs to somebody else
};

// What the open handle says of the file.
struct AppendTargetFacts {
  DWORD attributes = 0;  // GetFileInformationByHandle
  DWORD file_type = FILE_TYPE_DISK;
  DWORD link_count = 1;
  bool owner_trusted = true;  // this account, its default owner, system
};

// Pure: why the opened file may not be appended to, or kNone. Checked in
// the order of the enumeration.
AppendRefusal DecideAppendTarget(const AppendTargetFacts& facts);

// Pure: the text of a refusal for the log ("a folder on the way is a
// link").
const char* AppendRefusalText(AppendRefusal refusal);

class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens `path` as described above, creating the file when it is missing.
  // kNone on success; otherwise nothing is open (a file this call made is
  // removed again) and `*error` (may be null) gets the Windows error where
  // there is one.
  AppendRefusal Open(const std::wstring& path, DWORD* error);

  // Appends `bytes`; false when nothing is open or the write fails.
  bool Append(const std::string& bytes);

  bool is_open() const { return handle_.valid(); }
  HANDLE handle() const { return handle_.get(); }

 private:
  base::ScopedKernelHandle handle_;
};

}  // namespace util
