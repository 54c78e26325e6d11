/*
 * Finds the folder of a previous installation and removes the install pack an earlier run kept,
 * touching the registry and files only through SystemAccess. The WoW64 probe is retried to choose
 * the registry view, and DetectPreviousInstall then drops a registered folder that does not exist.
 * The pack path is read from machine classes values and confined to a file directly in the pack
 * folder. It is refused if either path is a reparse point, and checked for readability before the
 * deletion is requested.
 */
#include "installer/previous_install.h"

#include "installer/util/file_util.h"
#include "installer/util/path_confinement.h"
#include "installer/util/registry_util.h"

namespace installer {

const wchar_t kBackupPackKey[] = L"SOFTWARE\\Classes\\RegNodMore.01lx";
const wchar_t kBackupPackValue[] = L"backup";
const wchar_t kBackupSizeValue[] = L"backupsize";

// RegistryViewPrefix supplies the view part: true gives
// "SOFTWARE\Wow6432Node\FelcoraOnline\SetupInfo", false gives "SOFTWARE\FelcoraOnline\SetupInfo".
std::wstring SetupInfoKey(bool wow64) {
  return util::RegistryViewPrefix(wow64) + L"FelcoraOnline\\SetupInfo";
}

bool ReadPreviousInstallPath(SystemAccess& system, PreviousInstall* out) {
  *out = PreviousInstall();
  // With 5 attempts and 100 ms, a probe that never answers costs 4 sleeps, 400 ms, because no
  // sleep follows the last attempt.
  for (int attempt = 1; attempt <= kWow64Attempts; ++attempt) {
    bool wow64 = false;
    if (system.QueryWow64(&wow64)) {
      out->is_64bit_os = wow64;
      // The read's result is not checked, so true means only that the view was determined.
      system.ReadRegistryString(HKEY_LOCAL_MACHINE, SetupInfoKey(wow64),
                                L"InstallPath", &out->path);
      return true;
    }
    if (attempt < kWow64Attempts) system.SleepMs(kWow64RetryMs);
  }
  return false;
}

bool DetectPreviousInstall(SystemAccess& system, PreviousInstall* out,
                           CheckFailure* failure) {
  if (!ReadPreviousInstallPath(system, out)) {
    if (failure != nullptr) *failure = {MsgProcessorInfo, std::string()};
    return false;
  }
  // Only the path is dropped; is_64bit_os keeps the probed view, and the call still succeeds.
  if (!out->path.empty() && !system.IsDirectory(out->path)) out->path.clear();
  return true;
}

bool ReadBackupPackInfo(SystemAccess& system, std::wstring* path,
                        std::wstring* size_text) {
  std::wstring backup, size;
  if (!system.ReadRegistryString(HKEY_LOCAL_MACHINE, kBackupPackKey,
                                 kBackupPackValue, &backup))
    return false;
  if (!system.ReadRegistryString(HKEY_LOCAL_MACHINE, kBackupPackKey,
                                 kBackupSizeValue, &size))
    return false;
  if (path != nullptr) *path = backup;
  if (size_text != nullptr) *size_text = size;
  return true;
}

bool IsFileInPackFolder(const std::wstring& path,
                        const std::wstring& download_folder) {
  if (path.empty() || download_folder.empty()) return false;
  // Example: folder "C:\L\P\" becomes "C:\L\P" (6 chars). The path "C:\L\P\x" (8 chars) passes the
  // length check, its char at index 6 is '\', and the name "x" holds no separator or colon.
  const std::wstring folder =
      util::WithoutTrailingSeparators(util::FullPathOf(download_folder));
  const std::wstring full = util::FullPathOf(path);
  // At least one name character must follow the separator, which rejects the folder itself and
  // makes the index and substr below stay in range.
  if (folder.empty() || full.size() <= folder.size() + 1) return false;
  if (!util::IsPathWithin(full, folder)) return false;
  const std::wstring name = full.substr(folder.size() + 1);
  // Checking the char at the folder's length rejects a sibling such as "C:\L\P2\x", whose char
  // there is '2'.
  return full[folder.size()] == L'\\' &&
         name.find_first_of(L"\\/:") == std::wstring::npos;
}

bool DeleteStaleBackupPack(SystemAccess& system,
                           const std::wstring& download_folder) {
  std::wstring path;
  if (!ReadBackupPackInfo(system, &path, nullptr)) return false;
  if (!IsFileInPackFolder(path, download_folder)) return false;
  // The folder is asked without its trailing separator, the same form the link tests register.
  if (system.IsReparsePoint(util::WithoutTrailingSeparators(download_folder)) ||
      system.IsReparsePoint(path))
    return false;
  if (!system.IsReadableFile(path)) return false;
  // The deletion result is ignored; true reports that a file was handed over, not that it is gone.
  system.DeleteFileForce(path);
  return true;
}

}  // namespace installer
