#include "installer/audio_component.h"

#include <gtest/gtest.h>

#include "installer/util/string_conv.h"
#include "testing/install_steps_support.h"
#include "testing/test_folder.h"
#include "testing/wine_path.h"

namespace installer {
namespace {

// The stand-in records each DllRegisterServer call beside itself; a missing
// library and a library without the entry point are told apart.
TEST(AudioComponentTest, CallsDllRegisterServerOfTheComponent) {
  TestFolder folder;
  const std::wstring dll = folder.Child(L"Qiv Tree\\bin\\sound_tap.dll");
  ASSERT_TRUE(installer_test::CopyStandIn(L"sound_tap.dll", dll));
  EXPECT_EQ(RegisterAudioComponent(dll), AudioRegistration::kRegistered);
  EXPECT_EQ(
      ReadTestFile(folder.Child(L"Qiv Tree\\bin\\sound_tap_registered.txt")),
      "DllRegisterServer " + util::WideToUtf8(GetCommandLineW()) + "\r\n");

  EXPECT_EQ(RegisterAudioComponent(folder.Child(L"missing\\sound_tap.dll")),
            AudioRegistration::kLoadFailed);
  EXPECT_EQ(RegisterAudioComponent(
                testing_support::WindowsPathOf(QIV_DLL_WITHOUT_REGISTRATION)),
            AudioRegistration::kNoEntryPoint);
}

}  // namespace
}  // namespace installer
