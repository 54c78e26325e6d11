#include "installer/install_layout.h"

#include <gtest/gtest.h>

namespace installer {
namespace {

// Both answers of the WoW64 question: a 32-bit installer on 64-bit Windows
// (true) starts the 64-bit package and addresses its keys through
// Wow6432Node; on 32-bit Windows, and for the 64-bit test flavour under
// wine64, the answer is false.
TEST(InstallLayoutTest, PathsAndKeysForBothWow64Answers) {
  const struct {
    bool wow64;
    const wchar_t* package;
    const wchar_t* setup_info;
    const wchar_t* uninstall;
  } kCases[] = {
      {true, L"D:\\Games\\Qiv Tree\\qivvm\\QIVVMa.exe",
       L"SOFTWARE\\Wow6432Node\\FelcoraOnline\\SetupInfo",
       L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\"
       L"Uninstall\\Qiv"},
      {false, L"D:\\Games\\Qiv Tree\\qivvm\\QIVVMx.exe",
       L"SOFTWARE\\FelcoraOnline\\SetupInfo",
       L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Qiv"},
  };
  for (const auto& c : kCases) {
    const InstallLayout layout =
        MakeInstallLayout(L"D:\\Games\\Qiv Tree", c.wow64);
    EXPECT_EQ(layout.is_64bit_os, c.wow64);
    EXPECT_EQ(layout.hypervisor_package, c.package);
    EXPECT_EQ(layout.setup_info_key, c.setup_info);
    EXPECT_EQ(layout.uninstall_key, c.uninstall);
    EXPECT_EQ(layout.bin_dir, L"D:\\Games\\Qiv Tree\\bin\\");
    EXPECT_EQ(layout.emulator, L"D:\\Games\\Qiv Tree\\bin\\Qiv.exe");
    EXPECT_EQ(layout.manager, L"D:\\Games\\Qiv Tree\\bin\\Stagehand.exe");
    EXPECT_EQ(layout.uninstaller, L"D:\\Games\\Qiv Tree\\bin\\Qiv_unload.exe");
    EXPECT_EQ(layout.audio_component,
              L"D:\\Games\\Qiv Tree\\bin\\sound_tap.dll");
  }
}

}  // namespace
}  // namespace installer
