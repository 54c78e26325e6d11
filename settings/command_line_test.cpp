/*
 * Tests command-line handling in two parts. A table of argument lists runs through the pure
 * ApplyCommandLineArguments. ParseCommandLine runs against the process-wide start-up settings and
 * the real environment variable, both reset around each case. A last test checks that
 * ProcessArguments begins with the test program's own path.
 */
#include "settings/command_line.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "settings/global.h"

namespace settings {
namespace {

// Each row gives the full argument list, including a program name at index 0, and the three flags
// expected afterwards.
TEST(CommandLineTest, SwitchTable) {
  const struct {
    const char* label;
    std::vector<std::wstring> args;
    bool debug, external, file_url;
  } kCases[] = {
      {"no arguments", {L"Qiv.exe"}, false, true, false},
      {"program name is not read", {L"-debug"}, false, true, false},
      {"debug", {L"Qiv.exe", L"-debug"}, true, true, false},
      {"debug inside other text",
       {L"Qiv.exe", L"xx-debugyy"},
       true,
       true,
       false},
      {"file url with text",
       {L"Qiv.exe", L"-fileurl:http://a/b"},
       false,
       true,
       true},
      {"file url without text", {L"Qiv.exe", L"-fileurl:"}, false, true, true},
      {"file url needs its colon",
       {L"Qiv.exe", L"-fileurl"},
       false,
       true,
       false},
      {"test servers", {L"Qiv.exe", L"-unExternalQiv:"}, false, false, false},
      {"test servers, text ignored",
       {L"Qiv.exe", L"-unExternalQiv:anything"},
       false,
       false,
       false},
      {"case matters",
       {L"Qiv.exe", L"-DEBUG", L"-unexternalqiv:"},
       false,
       true,
       false},
      {"first match wins: file url over debug",
       {L"Qiv.exe", L"-fileurl:-debug"},
       false,
       true,
       true},
      {"first match wins: debug over servers",
       {L"Qiv.exe", L"-debug-unExternalQiv:"},
       true,
       true,
       false},
      {"separate arguments all count",
       {L"Qiv.exe", L"-fileurl:", L"-debug", L"-unExternalQiv:"},
       true,
       false,
       true},
      {"unknown arguments ignored",
       {L"Qiv.exe", L"/S", L"--help", L""},
       false,
       true,
       false},
  };
  // Fresh default flags per row, so each row shows only what its own arguments set: debug off,
  // external servers on, file url off.
  for (const auto& c : kCases) {
    CommandLineFlags flags;
    ApplyCommandLineArguments(c.args, &flags);
    EXPECT_EQ(c.debug, flags.debug) << c.label;
    EXPECT_EQ(c.external, flags.external_servers) << c.label;
    EXPECT_EQ(c.file_url, flags.file_url) << c.label;
  }
}

// CGlobal is process-wide: each case starts from the defaults and the
// environment variable is removed afterwards.
class ParseCommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    CGlobal::mutable_startup() = StartupSettings();
    SetEnvironmentVariableA("KalmorDebug1549", nullptr);
  }
};

// Any non-empty value turns debugging on, "0" included; unset and empty do not, because
// GetEnvironmentVariableA returns 0 for both.
TEST_F(ParseCommandLineTest, EnvironmentVariable) {
  const struct {
    const char* value;
    bool debug;
  } kCases[] = {{nullptr, false},
                {"", false},
                {"1", true},
                {"0", true},
                {"yes please", true}};
  for (const auto& c : kCases) {
    // Reset clears the variable and the settings, so a true from an earlier row cannot carry over.
    Reset();
    SetEnvironmentVariableA("KalmorDebug1549", c.value);
    EXPECT_EQ(0, ParseCommandLine({L"Qiv.exe"}));
    EXPECT_EQ(c.debug, CGlobal::debug()) << (c.value ? c.value : "(unset)");
  }
  // A value longer than the 100-byte buffer is still a non-empty value.
  Reset();
  // 150 characters do not fit the 100-byte buffer; the call then returns the size needed, 151,
  // which is still non-zero.
  SetEnvironmentVariableA("KalmorDebug1549", std::string(150, 'x').c_str());
  ParseCommandLine({L"Qiv.exe"});
  EXPECT_TRUE(CGlobal::debug());
}

TEST_F(ParseCommandLineTest, SwitchesReachCGlobal) {
  EXPECT_EQ(0,
            ParseCommandLine({L"Qiv.exe", L"-unExternalQiv:", L"-fileurl:x"}));
  EXPECT_FALSE(CGlobal::external_servers());
  EXPECT_TRUE(CGlobal::file_url());
  EXPECT_FALSE(CGlobal::debug());
}

TEST_F(ParseCommandLineTest, ValueSwitchesReachCGlobal) {
  // The directory is kept and silent mode is set, while "-desktop:7" is recorded under its switch
  // name as unusable; the parse still returns 0 and debug stays off.
  EXPECT_EQ(0, ParseCommandLine({L"Qiv.exe", L"-silent:", L"-desktop:7",
                                 L"-dir:C:\\Games"}));
  EXPECT_TRUE(CGlobal::unattended());
  EXPECT_EQ(L"C:\\Games", CGlobal::switches().dir);
  EXPECT_EQ(std::vector<std::string>{"-desktop:"},
            CGlobal::switches().unusable);
  EXPECT_FALSE(CGlobal::debug());
}

// The copy of the log takes every line "-debug" writes.
TEST_F(ParseCommandLineTest, LogSwitchTurnsDebugOn) {
  ParseCommandLine({L"Qiv.exe", L"-log:C:\\x.log"});
  EXPECT_TRUE(CGlobal::debug());
  Reset();
  // An empty log path does not force debug, so the second parse leaves it off.
  ParseCommandLine({L"Qiv.exe", L"-log:"});
  EXPECT_FALSE(CGlobal::debug());
}

TEST(ProcessArgumentsTest, FirstIsTheProgram) {
  std::vector<std::wstring> args = ProcessArguments();
  ASSERT_FALSE(args.empty());
  // Index 0 is this test program's own path, which is why ApplyCommandLineArguments skips it.
  EXPECT_NE(std::wstring::npos, args[0].find(L"app_settings_test"));
}

}  // namespace
}  // namespace settings
