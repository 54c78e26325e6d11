/*
 * Turns a layout and its inputs into a flat list of string values, then writes that list one entry
 * at a time; the autostart and hypervisor-folder helpers each touch one fixed value directly.
 * InstallRegistryEntries has no side effects, so the list can be built and compared without the
 * registry. WriteInstallRegistry walks the list in order and only counts successes.
 */
#include "installer/install_registry.h"

#include "installer/previous_install.h"
#include "installer/util/command_line.h"
#include "installer/util/registry_util.h"
#include "installer/util/string_conv.h"

namespace installer {

// The Run key path carries no view prefix from the layout, so it is the same text under
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
const wchar_t kAutostartKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kAutostartValue[] = L"Qiv";
const wchar_t kHypervisorKey[] = L"SOFTWARE\\Kalmor\\VirtualBox";
const wchar_t kHypervisorValue[] = L"InstallDir";

std::vector<RegistryEntry> InstallRegistryEntries(
    const InstallLayout& layout, const InstallRegistryInput& input) {
  HKEY const lm = HKEY_LOCAL_MACHINE;
  HKEY const cr = HKEY_CLASSES_ROOT;
  // Built from bin_dir here; with MakeInstallLayout these match layout.emulator and
  // layout.uninstaller.
  const std::wstring emulator = layout.bin_dir + L"Qiv.exe";
  const std::wstring uninstaller = layout.bin_dir + L"Qiv_unload.exe";
  return {
      {lm, layout.setup_info_key, L"InstallPath", layout.install_dir},
      {lm, layout.setup_info_key, L"unInstallPath", layout.install_dir},
      {cr, L"Qiv", L"", L"URL:Qiv Protocol"},
      {cr, L"Qiv", L"URL Protocol", L""},
      {cr, L"Qiv\\DefaultIcon", L"", L"Qiv.exe"},
      {cr, L"Qiv\\shell", L"", L""},
      {cr, L"Qiv\\shell\\open", L"", L""},
      // Every part quoted: a folder with a blank must not start a program
      // named after its first word, and a crafted link must not add
      // arguments of its own.
      {cr, L"Qiv\\shell\\open\\command", L"",
       util::QuoteProgram(emulator) + L" \"%1\" \"%2\" \"%3\""},
      {cr, L".apk", L"", L"Qiv.apk"},
      {cr, L"Qiv.apk", L"", L"Qiv.apk"},
      {cr, L"Qiv.apk\\DefaultIcon", L"", layout.bin_dir + L"apk.ico"},
      {cr, L"Qiv.apk\\shell", L"", L""},
      {cr, L"Qiv.apk\\shell\\open", L"", L""},
      {cr, L"Qiv.apk\\shell\\open\\command", L"",
       util::QuoteProgram(emulator) + L" \"-apk:%1\""},
      {lm, layout.uninstall_key, L"UninstallString",
       util::QuoteProgram(uninstaller)},
      {lm, layout.uninstall_key, L"DisplayIcon", uninstaller},
      {lm, layout.uninstall_key, L"DisplayVersion", input.installer_version},
      {lm, layout.uninstall_key, L"DisplayName",
       input.chinese ? L"Qiv模拟器" : L"Qiv APP Player"},
      {lm, layout.uninstall_key, L"Publisher", L"Felcora Technology Co. Ltd."},
      // The machine's own classes, never HKEY_CLASSES_ROOT: that view
      // merges in the user's classes, and the next run deletes the file
      // named here.
      {lm, kBackupPackKey, kBackupPackValue, input.install_pack_path},
      {lm, kBackupPackKey, kBackupSizeValue,
       util::AnsiToWide(input.install_pack_size)},
  };
}

size_t WriteInstallRegistry(const InstallLayout& layout,
                            const InstallRegistryInput& input) {
  size_t written = 0;
  for (const RegistryEntry& entry : InstallRegistryEntries(layout, input)) {
    // written reaches 21 only if every write succeeded; the count does not say which entries
    // failed.
    if (util::RegWriteString(entry.root, entry.key, entry.name, entry.data))
      ++written;
  }
  return written;
}

bool WriteAutostartEntry(const std::wstring& emulator, bool for_machine) {
  return util::RegWriteString(
      for_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kAutostartKey,
      kAutostartValue, util::QuoteProgram(emulator));
}

bool ReadHypervisorInstallDir(std::wstring* folder) {
  // The stored folder keeps its trailing backslash, so a file name can be appended to it directly.
  return util::RegReadString(HKEY_LOCAL_MACHINE, kHypervisorKey,
                             kHypervisorValue, folder);
}

}  // namespace installer
