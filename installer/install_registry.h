// The registry entries of an installation: where it is (read back by the
// next installer run), the "Qiv:" URL protocol, the ".apk" association,
// the uninstall entry and the backup pack (its key is previous_install.h's,
// which reads it); the autostart value; and the
// hypervisor's own "InstallDir", which the firewall step reads.
//
// Every key is opened in the 64-bit view (RegWriteString, RegReadString),
// so a 32-bit installer on 64-bit Windows writes where a 64-bit program
// reads; that is why the product's own keys carry the "Wow6432Node" prefix
// there (InstallLayout). Writing replaces a value, so a second run leaves
// the same single set.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "installer/install_layout.h"

namespace installer {

// What the entries need beyond the layout.
struct InstallRegistryInput {
  bool chinese = false;            // interface language: the DisplayName
  std::wstring installer_version;  // "%d.%d.%d.%d" (GetOwnFileVersion)
  std::wstring install_pack_path;  // installPackPath
  std::string install_pack_size;   // the package query's decimal text
};

struct RegistryEntry {
  HKEY root;
  std::wstring key;
  std::wstring name;  // empty: the key's (default) value
  std::wstring data;  // REG_SZ
};

// The 21 entries in the order they are written. Pure.
std::vector<RegistryEntry> InstallRegistryEntries(
    const InstallLayout& layout, const InstallRegistryInput& input);

// UI thread. Writes every entry in order; a failing write does not stop
// the following ones. Returns how many were written (the installation does
// not look at it).
size_t WriteInstallRegistry(const InstallLayout& layout,
                            const InstallRegistryInput& input);

// Key and value of the autostart entry, below HKEY_CURRENT_USER (the
// user's) or HKEY_LOCAL_MACHINE (every user's).
extern const wchar_t kAutostartKey[];    // Software\...\CurrentVersion\Run
extern const wchar_t kAutostartValue[];  // Qiv

// UI thread. Writes `emulator` in double quotes (util::QuoteProgram; no
// arguments) as the autostart value, so that a folder with a blank cannot
// start another program: the user's, or with `for_machine` the machine's
// (under the system account, whose own Run key no one logs in to); true on
// success.
bool WriteAutostartEntry(const std::wstring& emulator, bool for_machine);

// HKEY_LOCAL_MACHINE key and value that the hypervisor package writes: its
// install folder, with a trailing backslash.
extern const wchar_t kHypervisorKey[];    // SOFTWARE\Kalmor\VirtualBox
extern const wchar_t kHypervisorValue[];  // InstallDir

// Any thread. Reads the hypervisor's install folder; false when the value
// is missing.
bool ReadHypervisorInstallDir(std::wstring* folder);

}  // namespace installer
