// Test support: a SystemAccess that answers from its public fields and
// records every call, so that the system checks can be fed any machine.
#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "installer/system_access.h"

namespace installer {

// Every override first appends its name, and its argument if it has one, to calls and only then
// answers from the fields, so a test can check both the answer and exactly which questions were
// asked, in order.
class FakeSystemAccess : public SystemAccess {
 public:
  // The machine. Defaults: a machine that meets every requirement.
  int version_code = 9;
  unsigned long long memory_mb = 8000;
  unsigned processor_type = 8664;
  unsigned processor_count = 4;
  // One free-space figure serves every path; FreeDiskMib records its argument but answers the same
  // for any drive.
  unsigned free_disk_mib = 50000;
  int wow64_failures = 0;  // calls of QueryWow64 that fail before it answers
  bool wow64 = false;
  // Registry values by "HKLM\<subkey>\<name>" or "HKCR\<subkey>\<name>".
  std::map<std::wstring, std::wstring> registry;
  // The three path sets match exact std::wstring keys, so a path must be stored spelled as the
  // code under test passes it, letter case and trailing backslash included.
  std::set<std::wstring> directories;
  std::set<std::wstring> readable_files;
  std::set<std::wstring> reparse_points;  // links (junctions, symbolic)
  // When false, VolumeFileSystemName returns false and leaves the caller's name untouched.
  bool volume_query_succeeds = true;
  std::wstring file_system = L"NTFS";
  std::vector<util::ProcessEntry> processes;

  // Every call in order, as "Name" or "Name:argument".
  std::vector<std::wstring> calls;

  int WindowsVersionCode() override {
    calls.push_back(L"WindowsVersionCode");
    return version_code;
  }
  unsigned long long PhysicalMemoryMb() override {
    calls.push_back(L"PhysicalMemoryMb");
    return memory_mb;
  }
  void ProcessorInfo(unsigned* type, unsigned* count) override {
    calls.push_back(L"ProcessorInfo");
    *type = processor_type;
    *count = processor_count;
  }
  unsigned FreeDiskMib(const std::wstring& path) override {
    calls.push_back(L"FreeDiskMib:" + path);
    return free_disk_mib;
  }
  // With wow64_failures = 2, the first two calls return false without writing *answer and the
  // third answers wow64; each call is recorded either way.
  bool QueryWow64(bool* answer) override {
    calls.push_back(L"QueryWow64");
    if (wow64_failures > 0) {
      --wow64_failures;
      return false;
    }
    *answer = wow64;
    return true;
  }
  bool ReadRegistryString(HKEY root, const std::wstring& subkey,
                          const std::wstring& name,
                          std::wstring* value) override {
    // Root, subkey and value name are joined with backslashes, so HKLM with "Software\X" and
    // "Path" looks up "HKLM\Software\X\Path"; roots other than the two named become "other".
    std::wstring key = RootName(root) + L"\\" + subkey + L"\\" + name;
    calls.push_back(L"ReadRegistryString:" + key);
    auto found = registry.find(key);
    if (found == registry.end()) return false;
    *value = found->second;
    return true;
  }
  bool IsDirectory(const std::wstring& path) override {
    calls.push_back(L"IsDirectory:" + path);
    return directories.count(path) != 0;
  }
  bool IsReadableFile(const std::wstring& path) override {
    calls.push_back(L"IsReadableFile:" + path);
    return readable_files.count(path) != 0;
  }
  // Reports success without touching readable_files, so IsReadableFile keeps answering true for a
  // deleted path.
  bool DeleteFileForce(const std::wstring& path) override {
    calls.push_back(L"DeleteFileForce:" + path);
    return true;
  }
  bool IsReparsePoint(const std::wstring& path) override {
    calls.push_back(L"IsReparsePoint:" + path);
    return reparse_points.count(path) != 0;
  }
  bool VolumeFileSystemName(const std::wstring& root,
                            std::wstring* name) override {
    calls.push_back(L"VolumeFileSystemName:" + root);
    if (!volume_query_succeeds) return false;
    *name = file_system;
    return true;
  }
  // Returns a copy and EndProcess changes nothing, so a caller that ends processes and lists again
  // sees the same entries.
  std::vector<util::ProcessEntry> ListProcesses() override {
    calls.push_back(L"ListProcesses");
    return processes;
  }
  void EndProcess(DWORD id) override {
    calls.push_back(L"EndProcess:" + std::to_wstring(id));
  }
  // Recorded only; no time passes.
  void SleepMs(unsigned milliseconds) override {
    calls.push_back(L"SleepMs:" + std::to_wstring(milliseconds));
  }

 private:
  static std::wstring RootName(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return L"HKLM";
    if (root == HKEY_CLASSES_ROOT) return L"HKCR";
    return L"other";
  }
};

}  // namespace installer
