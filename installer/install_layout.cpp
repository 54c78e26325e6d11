/*
 * Derives every field by string concatenation alone, with no file-system or registry access: file
 * paths from install_dir and bin_dir, key paths from the prefix util::RegistryViewPrefix returns
 * for is_64bit_os.
 */
#include "installer/install_layout.h"

#include "installer/util/registry_util.h"

namespace installer {

InstallLayout MakeInstallLayout(const std::wstring& install_dir,
                                bool is_64bit_os) {
  InstallLayout layout;
  layout.is_64bit_os = is_64bit_os;
  layout.install_dir = install_dir;
  layout.bin_dir = install_dir + L"\\bin\\";
  layout.emulator = layout.bin_dir + L"Qiv.exe";
  layout.manager = layout.bin_dir + L"Stagehand.exe";
  layout.uninstaller = layout.bin_dir + L"Qiv_unload.exe";
  layout.audio_component = layout.bin_dir + L"sound_tap.dll";
  // Unlike the bin files, the package lies in a qivvm folder directly under install_dir.
  layout.hypervisor_package =
      install_dir +
      (is_64bit_os ? L"\\qivvm\\QIVVMa.exe" : L"\\qivvm\\QIVVMx.exe");
  layout.registry_prefix = util::RegistryViewPrefix(is_64bit_os);
  layout.setup_info_key = layout.registry_prefix + L"FelcoraOnline\\SetupInfo";
  layout.uninstall_key = layout.registry_prefix +
                         L"Microsoft\\Windows\\CurrentVersion\\Uninstall\\Qiv";
  return layout;
}

}  // namespace installer
