// InstallLayout: every path and registry location that the install steps
// derive from the install folder and from whether Windows is 64-bit.
//
// "64-bit Windows" is what IsWow64Process says of the installer's own
// process: the shipping installer is a 32-bit program, so on 64-bit Windows
// it runs under WoW64 and starts the 64-bit hypervisor package (QIVVMa.exe)
// and addresses its keys under "SOFTWARE\Wow6432Node\". The 64-bit test
// flavour is no WoW64 process, so on any Windows it takes the 32-bit branch
// (QIVVMx.exe, "SOFTWARE\"). Pure; any thread.
#pragma once

#include <string>

namespace installer {

struct InstallLayout {
  bool is_64bit_os = false;
  std::wstring install_dir;         // as given, no trailing backslash
  std::wstring bin_dir;             // install_dir + "\bin\"
  std::wstring emulator;            // bin_dir + "Qiv.exe"
  std::wstring manager;             // bin_dir + "Stagehand.exe"
  std::wstring uninstaller;         // bin_dir + "Qiv_unload.exe"
  std::wstring audio_component;     // bin_dir + "sound_tap.dll"
  std::wstring hypervisor_package;  // install_dir + "\qivvm\QIVVMa.exe"
                                    // (64-bit) or "\qivvm\QIVVMx.exe"
  std::wstring registry_prefix;     // "SOFTWARE\Wow6432Node\" or "SOFTWARE\"
  std::wstring setup_info_key;      // registry_prefix +
                                    // "FelcoraOnline\SetupInfo"
  // registry_prefix + "Microsoft\Windows\CurrentVersion\Uninstall\Qiv"
  std::wstring uninstall_key;
};

// The layout for `install_dir` on a 64-bit (`is_64bit_os`, the WoW64
// answer) or 32-bit Windows.
InstallLayout MakeInstallLayout(const std::wstring& install_dir,
                                bool is_64bit_os);

}  // namespace installer
