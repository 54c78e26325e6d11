#include "installer/previous_install.h"

#include "installer/util/registry_util.h"

namespace installer {
namespace {

const wchar_t kBackupKey[] = L"RegNodMore.01lx";

}  // namespace

std::wstring SetupInfoKey(bool wow64) {
  return util::RegistryViewPrefix(wow64) + L"FelcoraOnline\\SetupInfo";
}

bool ReadPreviousInstallPath(SystemAccess& system, PreviousInstall* out) {
  *out = PreviousInstall();
  for (int attempt = 1; attempt <= kWow64Attempts; ++attempt) {
    bool wow64 = false;
    if (system.QueryWow64(&wow64)) {
      out->is_64bit_os = wow64;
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
  if (!out->path.empty() && !system.IsDirectory(out->path)) out->path.clear();
  return true;
}

bool ReadBackupPackInfo(SystemAccess& system, std::wstring* path,
                        std::wstring* size_text) {
  std::wstring backup, size;
  if (!system.ReadRegistryString(HKEY_CLASSES_ROOT, kBackupKey, L"backup",
                                 &backup))
    return false;
  if (!system.ReadRegistryString(HKEY_CLASSES_ROOT, kBackupKey, L"backupsize",
                                 &size))
    return false;
  if (path != nullptr) *path = backup;
  if (size_text != nullptr) *size_text = size;
  return true;
}

bool DeleteStaleBackupPack(SystemAccess& system) {
  std::wstring path;
  if (!ReadBackupPackInfo(system, &path, nullptr)) return false;
  if (path.empty() || !system.IsReadableFile(path)) return false;
  system.DeleteFileForce(path);
  return true;
}

}  // namespace installer
