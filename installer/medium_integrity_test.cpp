#include "installer/medium_integrity.h"

#include <gtest/gtest.h>

#include "installer/util/string_conv.h"
#include "testing/install_steps_support.h"
#include "testing/test_folder.h"

namespace installer {
namespace {

using installer_test::RunningUnderWine;

TEST(MediumIntegrityTest, IntegrityLevelsFromVista) {
  const struct {
    int code;
    bool lowered;
  } kCases[] = {{-1000, false}, {-999, false}, {5, false}, {6, false},
                {7, true},      {8, true},     {9, true},  {12, true}};
  for (const auto& c : kCases)
    EXPECT_EQ(HasIntegrityLevels(c.code), c.lowered) << c.code;
}

// The emulator stand-in records the command line it got and the level it
// runs at. Wine keeps no integrity labels: the child runs with the caller's
// token and reads High there, so only Windows shows Medium.
class EmulatorLaunchTest : public testing::Test {
 protected:
  void SetUp() override {
    exe_ = folder_.Child(L"Qiv Tree\\bin\\Qiv.exe");
    ASSERT_TRUE(installer_test::CopyStandIn(L"Qiv.exe", exe_));
    command_ = L"\"" + exe_ + L"\" -run:com.example.game \"-apk:C:\\a b.apk\"";
    record_ = folder_.Child(L"Qiv Tree\\bin\\qiv_launch.txt");
  }

  // The two lines of the one start: command line and integrity level.
  void ExpectStartedWithCommandLine(bool medium) {
    const std::string text = WaitForLines(record_, 2);
    const size_t end = text.find("\r\n");
    ASSERT_NE(end, std::string::npos) << "Qiv.exe did not record its start";
    EXPECT_EQ(text.substr(0, end), util::WideToUtf8(command_));
    if (medium && !RunningUnderWine()) {
      EXPECT_EQ(text.substr(end + 2), "Medium (0x00002000)\r\n");
    }
  }

  TestFolder folder_;
  std::wstring exe_;
  std::wstring command_;
  std::wstring record_;
};

TEST_F(EmulatorLaunchTest, MediumIntegrityStartsTheExactCommandLine) {
  ASSERT_TRUE(RunAsMediumIntegrity(command_)) << GetLastError();
  ExpectStartedWithCommandLine(true);
}

TEST_F(EmulatorLaunchTest, VistaAndLaterGoThroughMediumIntegrity) {
  EXPECT_EQ(StartEmulatorProcess(command_, 9), LaunchRoute::kMediumIntegrity);
  ExpectStartedWithCommandLine(true);
}

TEST_F(EmulatorLaunchTest, XpStartsPlainly) {
  EXPECT_EQ(StartEmulatorProcess(command_, 5), LaunchRoute::kPlainProcess);
  ExpectStartedWithCommandLine(false);
}

// A program that is not there: both ways fail, and the caller reads the
// error that CreateProcessW itself gives for it (not one of a later
// clean-up call).
TEST_F(EmulatorLaunchTest, MissingProgramKeepsTheStartError) {
  std::wstring missing = L"\"" + folder_.Child(L"nothing\\Qiv.exe") + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  ASSERT_FALSE(CreateProcessW(nullptr, &missing[0], nullptr, nullptr, FALSE, 0,
                              nullptr, nullptr, &startup, &info));
  const DWORD expected = GetLastError();
  ASSERT_NE(expected, 0u);
  SetLastError(0);
  EXPECT_FALSE(RunAsMediumIntegrity(missing));
  EXPECT_EQ(GetLastError(), expected);
  SetLastError(0);
  EXPECT_EQ(StartEmulatorProcess(missing, 9), LaunchRoute::kFailed);
  EXPECT_EQ(GetLastError(), expected);
}

}  // namespace
}  // namespace installer
