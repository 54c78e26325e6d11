#include "installer/hypervisor_package.h"
#include "installer/util/file_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "installer/install_registry.h"
#include "installer/util/registry_util.h"
#include "installer/util/string_conv.h"
#include "testing/install_steps_support.h"
#include "testing/test_folder.h"

namespace installer {
namespace {

using installer_test::CopyStandIn;
using installer_test::SavedHypervisorInstallDir;
using installer_test::ScopedEnvironment;

// The bar creeps by 0.001 a slice from 0.93 and is shown up to 0.995: in
// single precision the 65th slice still lands on or below it, the 66th is
// the first above.
TEST(HypervisorProgressTest, CreepsToTheLimitAndStopsShowing) {
  float value = kHypervisorProgressStart;
  unsigned shown = 0;
  std::vector<float> values;
  for (unsigned slice = 1; slice <= 200; ++slice) {
    HypervisorProgressTick tick = NextHypervisorProgress(value);
    EXPECT_GT(tick.value, value);
    value = tick.value;
    if (tick.show) {
      ++shown;
      EXPECT_EQ(shown, slice) << "a hidden value is never followed by a "
                                 "shown one";
      EXPECT_LE(tick.value, kHypervisorProgressLimit);
    } else {
      EXPECT_GT(tick.value, kHypervisorProgressLimit);
    }
    if (slice <= 3) values.push_back(tick.value);
  }
  EXPECT_EQ(shown, 65u);
  EXPECT_FLOAT_EQ(values[0], 0.931f);
  EXPECT_FLOAT_EQ(values[2], 0.933f);
}

// A test install tree with both package installers, QivVMHandle.exe in
// bin, and a decoy "Qiv.exe" beside the tree's "Qiv Tree" folder: an
// unquoted command line would start the decoy (the Stagehand stand-in,
// which records Stagehand_started.txt beside itself) instead.
class HypervisorPackageTest : public testing::Test {
 protected:
  void SetUp() override {
    install_dir_ = folder_.Child(L"Qiv Tree");
    bool wow64 = false;
    ASSERT_TRUE(util::QueryWow64Process(&wow64));
    layout_ = MakeInstallLayout(install_dir_, wow64);
    // In the 32-bit virtual machine the answer is known: WoW64 in the
    // 64-bit prefix, none in the 32-bit one.
    if (const char* vm_prefix = getenv("QIV_VM32_PREFIX")) {
      EXPECT_EQ(wow64, std::string(vm_prefix) == "wow64") << vm_prefix;
    }
    ASSERT_TRUE(
        CopyStandIn(L"QIVVMa.exe", install_dir_ + L"\\qivvm\\QIVVMa.exe"));
    ASSERT_TRUE(
        CopyStandIn(L"QIVVMx.exe", install_dir_ + L"\\qivvm\\QIVVMx.exe"));
    ASSERT_TRUE(CopyStandIn(L"QivVMHandle.exe",
                            install_dir_ + L"\\bin\\QivVMHandle.exe"));
    ASSERT_TRUE(CopyStandIn(L"Stagehand.exe", folder_.Child(L"Qiv.exe")));
    hypervisor_dir_ = folder_.Child(L"Kalmor VM");
  }

  void SetStandInWaitMs(const char* ms) {
    ASSERT_TRUE(
        WriteTestFile(install_dir_ + L"\\qivvm\\QIVVM_wait_ms.txt", ms));
  }

  // The stand-in started, and only the one the layout names.
  void ExpectOnlyPackageStarted() {
    const std::wstring started_record = layout_.is_64bit_os
                                            ? L"\\qivvm\\QIVVMa_started.txt"
                                            : L"\\qivvm\\QIVVMx_started.txt";
    const std::wstring other_record = layout_.is_64bit_os
                                          ? L"\\qivvm\\QIVVMx_started.txt"
                                          : L"\\qivvm\\QIVVMa_started.txt";
    EXPECT_EQ(ReadTestFile(install_dir_ + started_record),
              "\"" + util::WideToUtf8(layout_.hypervisor_package) + "\"\r\n");
    EXPECT_FALSE(util::PathExists(install_dir_ + other_record));
    EXPECT_FALSE(util::PathExists(folder_.Child(L"Stagehand_started.txt")))
        << "the decoy ran";
  }

  TestFolder folder_;
  std::wstring install_dir_;
  std::wstring hypervisor_dir_;
  InstallLayout layout_;
  SavedHypervisorInstallDir saved_;
};

// In real time, with the 450 ms slices: a package installer that takes
// 1.5 s is seen as three or so steps of 0.001 and then 0.995; afterwards
// the "InstallDir" it wrote reads back.
TEST_F(HypervisorPackageTest, WaitsInSlicesThenInstallDirReadsBack) {
  SetStandInWaitMs("1500");
  ScopedEnvironment dir(L"QIV_STANDIN_VM_DIR", hypervisor_dir_);
  std::vector<float> progress;
  const DWORD start = GetTickCount();
  HypervisorInstallResult result = InstallHypervisorPackage(
      layout_, [&progress](float value) { progress.push_back(value); });
  const DWORD elapsed = GetTickCount() - start;
  ASSERT_TRUE(result.started) << result.error;
  // The 1500 ms wait holds three whole slices (under wine here, 3 or 4 are
  // seen: starting and ending a process takes a few hundred ms more), and
  // each slice lasted its 450 ms (less a clock tick or two).
  EXPECT_GE(result.slices, 3u);
  EXPECT_LE(result.slices, elapsed / (kHypervisorWaitSliceMs - 50)) << elapsed;
  ASSERT_EQ(progress.size(), result.slices + 1);
  float expected = kHypervisorProgressStart;
  for (unsigned i = 0; i < result.slices; ++i) {
    expected += kHypervisorProgressStep;
    EXPECT_FLOAT_EQ(progress[i], expected) << i;
  }
  EXPECT_EQ(progress.back(), kHypervisorProgressLimit);
  ExpectOnlyPackageStarted();

  std::wstring install_dir;
  ASSERT_TRUE(ReadHypervisorInstallDir(&install_dir));
  EXPECT_EQ(install_dir, hypervisor_dir_ + L"\\");
  EXPECT_TRUE(util::PathExists(install_dir + L"QivVMHandle.exe"));
}

// With short slices the bar reaches its limit long before the end: no value
// above 0.995 is ever shown, the values only grow, and the end sets 0.995.
TEST_F(HypervisorPackageTest, ShortSlicesNeverShowMoreThanTheLimit) {
  SetStandInWaitMs("600");
  ScopedEnvironment dir(L"QIV_STANDIN_VM_DIR", hypervisor_dir_);
  std::vector<float> progress;
  HypervisorInstallResult result = InstallHypervisorPackage(
      layout_, [&progress](float value) { progress.push_back(value); }, 1);
  ASSERT_TRUE(result.started);
  ASSERT_GT(result.slices, 100u);
  EXPECT_EQ(progress.size(), 65u + 1);
  for (size_t i = 1; i < progress.size(); ++i)
    EXPECT_GT(progress[i], progress[i - 1]);
  for (float value : progress) EXPECT_LE(value, kHypervisorProgressLimit);
  EXPECT_EQ(progress.back(), kHypervisorProgressLimit);
  ExpectOnlyPackageStarted();
}

// No package installer in the tree: the failure is reported by the result
// alone and the bar is left as it was.
TEST_F(HypervisorPackageTest, MissingPackageReportsNoProgress) {
  const InstallLayout empty =
      MakeInstallLayout(folder_.Child(L"empty tree"), layout_.is_64bit_os);
  std::vector<float> progress;
  HypervisorInstallResult result = InstallHypervisorPackage(
      empty, [&progress](float value) { progress.push_back(value); }, 1);
  EXPECT_FALSE(result.started);
  EXPECT_TRUE(result.error == ERROR_FILE_NOT_FOUND ||
              result.error == ERROR_PATH_NOT_FOUND)
      << result.error;
  EXPECT_TRUE(progress.empty());
}

}  // namespace
}  // namespace installer
