#include "testing/install_steps_support.h"
#include "installer/util/file_util.h"

#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <vector>

#include "base/scoped_com_initializer.h"
#include "base/scoped_com_ptr.h"
#include "base/scoped_handle.h"
#include "installer/install_registry.h"
#include "installer/util/registry_util.h"
#include "testing/test_folder.h"
#include "testing/wine_path.h"

namespace installer_test {

std::wstring StandInPath(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {0};
  DWORD length = GetEnvironmentVariableW(L"QIV_STANDIN_DIR", folder, MAX_PATH);
  if (length > 0 && length < MAX_PATH)
    return std::wstring(folder) + L"\\" + name;
  return testing_support::WindowsPathOf(QIV_STANDIN_DIR) + L"\\" + name;
}

bool CopyStandIn(const wchar_t* name, const std::wstring& target) {
  util::CreateParentFolders(target.c_str());
  return CopyFileW(StandInPath(name).c_str(), target.c_str(), FALSE) != 0;
}

bool RunningUnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") !=
         nullptr;
}

ScopedEnvironment::ScopedEnvironment(const wchar_t* name,
                                     const std::wstring& value)
    : name_(name) {
  SetEnvironmentVariableW(name, value.c_str());
}

ScopedEnvironment::~ScopedEnvironment() {
  SetEnvironmentVariableW(name_, nullptr);
}

bool ReadRegistryText(HKEY root, const std::wstring& key,
                      const std::wstring& name, std::wstring* value) {
  base::ScopedRegKey handle;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY,
                    handle.Receive()) != ERROR_SUCCESS)
    return false;
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type, nullptr,
                       &bytes) != ERROR_SUCCESS ||
      type != REG_SZ)
    return false;
  std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, 0);
  if (RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(buffer.data()),
                       &bytes) != ERROR_SUCCESS)
    return false;
  *value = buffer.data();
  return true;
}

int CountRegistryValues(HKEY root, const std::wstring& key) {
  base::ScopedRegKey handle;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY,
                    handle.Receive()) != ERROR_SUCCESS)
    return -1;
  DWORD values = 0;
  if (RegQueryInfoKeyW(handle.get(), nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                       nullptr) != ERROR_SUCCESS)
    return -1;
  return static_cast<int>(values);
}

void DeleteRegistryTree(HKEY root, const std::wstring& key) {
  const size_t split = key.rfind(L'\\');
  const std::wstring parent =
      split == std::wstring::npos ? L"" : key.substr(0, split);
  const std::wstring leaf =
      split == std::wstring::npos ? key : key.substr(split + 1);
  base::ScopedRegKey handle;
  if (RegOpenKeyExW(root, parent.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                    handle.Receive()) != ERROR_SUCCESS)
    return;
  SHDeleteKeyW(handle.get(), leaf.c_str());
}

void DeleteRegistryValue(HKEY root, const std::wstring& key,
                         const std::wstring& name) {
  base::ScopedRegKey handle;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                    handle.Receive()) == ERROR_SUCCESS)
    RegDeleteValueW(handle.get(), name.c_str());
}

SavedHypervisorInstallDir::SavedHypervisorInstallDir() {
  had_ = installer::ReadHypervisorInstallDir(&value_);
}

SavedHypervisorInstallDir::~SavedHypervisorInstallDir() {
  if (had_)
    util::RegWriteString(HKEY_LOCAL_MACHINE, installer::kHypervisorKey,
                         installer::kHypervisorValue, value_);
  else
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, installer::kHypervisorKey,
                        installer::kHypervisorValue);
}

LinkContents ReadShellLink(const std::wstring& link_path) {
  LinkContents contents;
  base::ScopedComInitializer com(COINIT_APARTMENTTHREADED);
  base::ScopedComPtr<IShellLinkW> link;
  if (FAILED(link.CreateInstance(CLSID_ShellLink))) return contents;
  base::ScopedComPtr<IPersistFile> file;
  if (FAILED(link.QueryInterface(&file)) ||
      FAILED(file->Load(link_path.c_str(), STGM_READ)))
    return contents;
  wchar_t text[MAX_PATH * 4] = {0};
  // SLGP_RAWPATH: the path as stored, not resolved against the disk.
  if (FAILED(link->GetPath(text, MAX_PATH * 4, nullptr, SLGP_RAWPATH)))
    return contents;
  contents.target = text;
  text[0] = 0;
  if (FAILED(link->GetArguments(text, MAX_PATH * 4))) return contents;
  contents.arguments = text;
  text[0] = 0;
  if (FAILED(link->GetIconLocation(text, MAX_PATH * 4, &contents.icon_index)))
    return contents;
  contents.icon = text;
  if (FAILED(link->GetShowCmd(&contents.show_command))) return contents;
  contents.read = true;
  return contents;
}

std::wstring ListFolder(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  base::ScopedFindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &data));
  if (find.valid()) {
    do {
      std::wstring name = data.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find.get(), &data));
  }
  std::sort(names.begin(), names.end());
  std::wstring joined;
  for (const std::wstring& name : names)
    joined += (joined.empty() ? L"" : L"|") + name;
  return joined;
}

}  // namespace installer_test
