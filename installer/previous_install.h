// A previous installation of the emulator and the stale backup pack of an
// earlier run, both found through the registry (64-bit view).
//
//   HKLM  <prefix>FelcoraOnline\SetupInfo  "InstallPath"  install folder
//   HKLM  SOFTWARE\Classes\RegNodMore.01lx  "backup"       kept install pack
//   HKLM  SOFTWARE\Classes\RegNodMore.01lx  "backupsize"   its size, decimal
//
// The backup values live under the machine's classes, named as such: the
// HKEY_CLASSES_ROOT view merges the user's own Software\Classes over them,
// and any user could then name the file this elevated process deletes.
//
// <prefix> is "SOFTWARE\Wow6432Node\" when the installer runs under WoW64
// (64-bit Windows) and "SOFTWARE\" otherwise; the install steps write the
// same keys. All functions here run on the UI thread and read and act only
// through SystemAccess.
#pragma once

#include <string>

#include "installer/check_failure.h"
#include "installer/system_access.h"

namespace installer {

// Attempts of the IsWow64Process probe, and the pause between two.
constexpr int kWow64Attempts = 5;
constexpr unsigned kWow64RetryMs = 100;

// HKEY_LOCAL_MACHINE key and values of the kept install pack (the install
// steps write them).
extern const wchar_t kBackupPackKey[];    // SOFTWARE\Classes\RegNodMore.01lx
extern const wchar_t kBackupPackValue[];  // backup
extern const wchar_t kBackupSizeValue[];  // backupsize

// Pure: the SetupInfo key under HKEY_LOCAL_MACHINE.
std::wstring SetupInfoKey(bool wow64);

struct PreviousInstall {
  bool is_64bit_os = false;  // the installer runs under WoW64
  std::wstring path;         // install folder; empty when there is none
};

// Asks IsWow64Process up to kWow64Attempts times, kWow64RetryMs apart,
// until the function exists and the call succeeds; then reads "InstallPath"
// of the SetupInfo key of that view into out->path (a missing key or value
// leaves it empty) and returns true. false after the last failed attempt,
// with *out cleared.
bool ReadPreviousInstallPath(SystemAccess& system, PreviousInstall* out);

// ReadPreviousInstallPath, then a registered folder that is not an existing
// folder counts as no previous installation (out->path empty). false when
// the Wow64 probe failed: *failure is then MsgProcessorInfo with no kind
// (the program ends without an error report).
bool DetectPreviousInstall(SystemAccess& system, PreviousInstall* out,
                           CheckFailure* failure);

// Reads "backup" and, only when that succeeded, "backupsize". true when both
// were read; the outputs (either may be null) are set only then.
bool ReadBackupPackInfo(SystemAccess& system, std::wstring* path,
                        std::wstring* size_text);

// Pure: whether `path` names a file directly inside `download_folder`
// (the pack folder, "%LOCALAPPDATA%\QivInsPackFileder\"), judged on the
// paths as the file system resolves them (util::FullPathOf: "..", "." and
// "/" count), without regard to case: its parent is that folder and its
// name is not empty and holds no ":" (no stream of another file).
bool IsFileInPackFolder(const std::wstring& path,
                        const std::wstring& download_folder);

// Deletes the install pack an earlier run kept (DeleteFileForce) when the
// registry names one, it lies directly in `download_folder`
// (IsFileInPackFolder), neither that folder nor the file is a reparse point
// (a link there would lead the deletion elsewhere), and it is an existing
// file that opens for reading. A kept pack is never reused. true when such
// a file was found and handed to DeleteFileForce.
bool DeleteStaleBackupPack(SystemAccess& system,
                           const std::wstring& download_folder);

}  // namespace installer
