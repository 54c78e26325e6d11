// Test support for the install steps (installer/install_steps_test): the
// product's stand-ins, registry reads and clean-up in the 64-bit view,
// shell-link reads.
#pragma once

#include <windows.h>

#include <string>

namespace installer_test {

// The built stand-in `name`: in the folder the environment variable
// QIV_STANDIN_DIR names (a Windows path: a copy of the test and the
// stand-ins run elsewhere, as in the 32-bit virtual machine), else in the
// build's folder of them.
std::wstring StandInPath(const wchar_t* name);

// Copies the built stand-in `name` to `target` (a full path), creating the
// target's folder; false on failure.
bool CopyStandIn(const wchar_t* name, const std::wstring& target);

bool RunningUnderWine();

// Sets an environment variable for this process and the programs it starts
// and removes it again at the end of the scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, const std::wstring& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const wchar_t* name_;
};

// A REG_SZ value read in the 64-bit view straight through the registry
// API; false when the key or value is missing or of another type.
bool ReadRegistryText(HKEY root, const std::wstring& key,
                      const std::wstring& name, std::wstring* value);
// Number of values of a key (64-bit view); -1 when it cannot be opened.
int CountRegistryValues(HKEY root, const std::wstring& key);
// Removes `key` with its subkeys (64-bit view); nothing when missing.
void DeleteRegistryTree(HKEY root, const std::wstring& key);
// Removes one value (64-bit view); nothing when missing.
void DeleteRegistryValue(HKEY root, const std::wstring& key,
                         const std::wstring& name);

// Keeps the hypervisor's InstallDir as it was before the scope (present or
// not) and puts it back at the end.
class SavedHypervisorInstallDir {
 public:
  SavedHypervisorInstallDir();
  ~SavedHypervisorInstallDir();
  SavedHypervisorInstallDir(const SavedHypervisorInstallDir&) = delete;
  SavedHypervisorInstallDir& operator=(const SavedHypervisorInstallDir&) =
      delete;

 private:
  bool had_ = false;
  std::wstring value_;
};

// What a shell link holds, read back through IShellLinkW.
struct LinkContents {
  bool read = false;
  std::wstring target;
  std::wstring arguments;
  std::wstring icon;
  int icon_index = -1;
  int show_command = -1;
};
LinkContents ReadShellLink(const std::wstring& link_path);

// The file names in `folder`, sorted, joined by "|".
std::wstring ListFolder(const std::wstring& folder);

}  // namespace installer_test
