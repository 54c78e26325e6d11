#include "installer/system_access.h"

#include <shlwapi.h>

#include "base/scoped_handle.h"
#include "installer/util/file_util.h"
#include "installer/util/registry_util.h"
#include "installer/util/windows_version.h"

namespace installer {
namespace {

// The exit code "TASKKILL /F" gives the processes it ends.
const UINT kEndedExitCode = 1;

class RealAccess : public SystemAccess {
 public:
  int WindowsVersionCode() override { return util::GetWindowsVersionCode(); }

  unsigned long long PhysicalMemoryMb() override {
    unsigned long long megabytes = 0;
    return util::ReadPhysicalMemoryMb(&megabytes) ? megabytes : 0;
  }

  void ProcessorInfo(unsigned* type, unsigned* count) override {
    util::ReadProcessorInfo(type, count);
  }

  unsigned FreeDiskMib(const std::wstring& path) override {
    unsigned mebibytes = 0;
    return util::ReadFreeDiskMb(path, &mebibytes) ? mebibytes : 0;
  }

  bool QueryWow64(bool* wow64) override {
    return util::QueryWow64Process(wow64);
  }

  bool ReadRegistryString(HKEY root, const std::wstring& subkey,
                          const std::wstring& name,
                          std::wstring* value) override {
    return util::RegReadString(root, subkey, name, value);
  }

  bool IsDirectory(const std::wstring& path) override {
    return PathIsDirectoryW(path.c_str()) != FALSE;
  }

  bool IsReadableFile(const std::wstring& path) override {
    // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS, so this is
    // false for one.
    base::ScopedKernelHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    LARGE_INTEGER size = {};
    return GetFileSizeEx(file.get(), &size) != FALSE;
  }

  bool DeleteFileForce(const std::wstring& path) override {
    return ::util::DeleteFileForce(path);
  }

  bool IsReparsePoint(const std::wstring& path) override {
    return util::IsReparsePoint(path);
  }

  bool VolumeFileSystemName(const std::wstring& root,
                            std::wstring* name) override {
    wchar_t volume_name[20] = {0};
    wchar_t file_system[20] = {0};
    if (!GetVolumeInformationW(root.c_str(), volume_name, 20, nullptr, nullptr,
                               nullptr, file_system, 20))
      return false;
    *name = file_system;
    return true;
  }

  std::vector<util::ProcessEntry> ListProcesses() override {
    return util::ListProcesses();
  }

  void EndProcess(DWORD id) override {
    // Straight through the process handle: a command line would start the
    // interpreter that COMSPEC names, which then looks for the program in
    // the current folder first, and this process runs elevated.
    base::ScopedKernelHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
    if (process.valid()) TerminateProcess(process.get(), kEndedExitCode);
  }

  void SleepMs(unsigned milliseconds) override { Sleep(milliseconds); }
};

}  // namespace

SystemAccess& RealSystemAccess() {
  static RealAccess access;
  return access;
}

}  // namespace installer
