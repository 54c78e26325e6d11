// The stand-ins run for real: each test copies the built programs into a
// fresh folder, starts them with CreateProcess as the installer does, and
// reads what they recorded beside themselves.
#include <windows.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "base/scoped_handle.h"
#include "gtest/gtest.h"
#include "installer/util/file_util.h"
#include "installer/util/registry_util.h"
#include "installer/util/string_conv.h"
#include "testing/product/hypervisor_setup.h"
#include "testing/product/standin.h"
#include "testing/test_folder.h"
#include "testing/wine_path.h"

namespace {

constexpr DWORD kProcessBoundMs = 60000;

std::wstring BuiltFile(const wchar_t* name) {
  return testing_support::WindowsPathOf(QIV_STANDIN_DIR) + L"\\" + name;
}

// Copies a built stand-in to `folder` + "\" + `name`; the copy's path.
std::wstring CopyStandIn(const std::wstring& folder, const wchar_t* name) {
  std::wstring target = folder + L"\\" + name;
  EXPECT_TRUE(CopyFileW(BuiltFile(name).c_str(), target.c_str(), FALSE))
      << util::WideToUtf8(name) << " error " << GetLastError();
  return target;
}

class ScopedProcess {
 public:
  ScopedProcess() = default;
  ~ScopedProcess() {
    if (info_.hProcess != nullptr) {
      if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(info_.hProcess, 99);
      CloseHandle(info_.hProcess);
      CloseHandle(info_.hThread);
    }
  }
  ScopedProcess(const ScopedProcess&) = delete;
  ScopedProcess& operator=(const ScopedProcess&) = delete;

  // CreateProcessW as the installer calls it: no application name, the
  // command line alone.
  bool Start(const std::wstring& command_line) {
    std::vector<wchar_t> buffer(command_line.begin(), command_line.end());
    buffer.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    return CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0,
                          nullptr, nullptr, &startup, &info_) != 0;
  }

  // The same with another token, as the installer starts the emulator at
  // medium integrity.
  bool StartAsUser(HANDLE token, const std::wstring& command_line) {
    std::vector<wchar_t> buffer(command_line.begin(), command_line.end());
    buffer.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    return CreateProcessAsUserW(token, nullptr, buffer.data(), nullptr, nullptr,
                                FALSE, 0, nullptr, nullptr, &startup,
                                &info_) != 0;
  }

  // Waits for the end; the exit code, or -1 when it did not end in time.
  long Finish(DWORD bound_ms = kProcessBoundMs) {
    if (WaitForSingleObject(info_.hProcess, bound_ms) != WAIT_OBJECT_0)
      return -1;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return static_cast<long>(code);
  }

  // true when the process is still running after `ms`.
  bool StillRunningAfter(DWORD ms) {
    return WaitForSingleObject(info_.hProcess, ms) == WAIT_TIMEOUT;
  }

  void Kill() {
    TerminateProcess(info_.hProcess, 9);
    WaitForSingleObject(info_.hProcess, kProcessBoundMs);
  }

 private:
  PROCESS_INFORMATION info_{};
};

// A primary token like this process's, lowered to the integrity level
// `rid` the way the installer lowers it; null on failure. The caller closes
// it.
HANDLE LoweredToken(DWORD rid) {
  const DWORD access = TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ADJUST_DEFAULT |
                       TOKEN_ASSIGN_PRIMARY;
  base::ScopedKernelHandle own;
  if (!OpenProcessToken(GetCurrentProcess(), access, own.Receive()))
    return nullptr;
  base::ScopedKernelHandle token;
  if (!DuplicateTokenEx(own.get(), access, nullptr, SecurityImpersonation,
                        TokenPrimary, token.Receive()))
    return nullptr;
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_MANDATORY_LABEL_AUTHORITY;
  PSID sid = nullptr;
  bool ok = AllocateAndInitializeSid(&authority, 1, rid, 0, 0, 0, 0, 0, 0, 0,
                                     &sid) != 0;
  if (ok) {
    TOKEN_MANDATORY_LABEL label{};
    label.Label.Attributes = SE_GROUP_INTEGRITY;
    label.Label.Sid = sid;
    ok = SetTokenInformation(token.get(), TokenIntegrityLevel, &label,
                             sizeof(label) + GetLengthSid(sid)) != 0;
    FreeSid(sid);
  }
  return ok ? token.Release() : nullptr;
}

bool RunningUnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") !=
         nullptr;
}

// Sets an environment variable of this process (inherited by the programs
// it starts) and removes it again at the end of the scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, const std::wstring& value)
      : name_(name) {
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedEnvironment() { SetEnvironmentVariableW(name_, nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const wchar_t* name_;
};

std::string Quoted(const std::wstring& path) {
  return "\"" + util::WideToUtf8(path) + "\"";
}

}  // namespace

TEST(StandInTest, IntegrityLevelNames) {
  const struct {
    DWORD rid;
    const char* name;
  } kCases[] = {
      {0x0000, "Untrusted"},   {0x1000, "Low"},   {0x2000, "Medium"},
      {0x2100, "Medium Plus"}, {0x3000, "High"},  {0x4000, "System"},
      {0x5000, "Protected"},   {0x2001, "Other"},
  };
  for (const auto& c : kCases)
    EXPECT_STREQ(standin::IntegrityLevelName(c.rid), c.name) << c.rid;
}

TEST(StandInTest, StaySwitchIsAWholeArgument) {
  const struct {
    std::vector<const wchar_t*> argv;
    bool stay;
  } kCases[] = {
      {{L"Qiv.exe"}, false},
      {{L"Qiv.exe", L"-standin:stay"}, true},
      {{L"Qiv.exe", L"-run:x", L"-standin:stay", L"y"}, true},
      {{L"-standin:stay"}, false},  // the program's own name
      {{L"Qiv.exe", L"-standin:stayx"}, false},
      {{L"Qiv.exe", L"-run:-standin:stay"}, false},
      {{L"Qiv.exe", L"-STANDIN:STAY"}, false},
  };
  for (const auto& c : kCases) {
    std::vector<wchar_t*> argv;
    for (const wchar_t* a : c.argv) argv.push_back(const_cast<wchar_t*>(a));
    EXPECT_EQ(
        standin::HasStaySwitch(static_cast<int>(argv.size()), argv.data()),
        c.stay)
        << util::WideToUtf8(c.argv.back());
  }
}

TEST(StandInTest, HoldSwitchNamesItsPath) {
  const struct {
    std::vector<const wchar_t*> argv;
    const wchar_t* path;
  } kCases[] = {
      {{L"x.exe"}, L""},
      {{L"x.exe", L"-standin:hold:C:\\a b\\f.ico"}, L"C:\\a b\\f.ico"},
      {{L"x.exe", L"-standin:stay", L"-standin:hold:a", L"-standin:hold:b"},
       L"a"},
      {{L"x.exe", L"-standin:hold:"}, L""},
      {{L"-standin:hold:a"}, L""},  // the program's own name
      {{L"x.exe", L"-STANDIN:HOLD:a"}, L""},
  };
  for (const auto& c : kCases) {
    std::vector<wchar_t*> argv;
    for (const wchar_t* a : c.argv) argv.push_back(const_cast<wchar_t*>(a));
    EXPECT_EQ(
        standin::HoldSwitchPath(static_cast<int>(argv.size()), argv.data()),
        c.path)
        << util::WideToUtf8(c.argv.back());
  }
}

TEST(HypervisorSetupTest, WaitTimeFromEnvironmentThenFile) {
  DWORD ms = 7;
  const struct {
    const wchar_t* text;
    bool ok;
    DWORD ms;
  } kParse[] = {
      {L"1500", true, 1500},     {L" 250\r\n", true, 250},
      {L"0", true, 0},           {L"999999999", true, 999999999},
      {L"1000000000", false, 0}, {L"", false, 0},
      {L"  ", false, 0},         {L"-5", false, 0},
      {L"1.5", false, 0},        {L"12 34", false, 0},
      {L"2s", false, 0},
  };
  for (const auto& c : kParse) {
    ms = 7;
    EXPECT_EQ(standin::ParseWaitMs(c.text, &ms), c.ok)
        << util::WideToUtf8(c.text);
    EXPECT_EQ(ms, c.ok ? c.ms : 7u) << util::WideToUtf8(c.text);
  }
  const std::wstring env = L"300", file = L"4000", bad = L"soon";
  EXPECT_EQ(standin::ChooseWaitMs(&env, &file), 300u);
  EXPECT_EQ(standin::ChooseWaitMs(nullptr, &file), 4000u);
  EXPECT_EQ(standin::ChooseWaitMs(&bad, &file), 4000u);
  EXPECT_EQ(standin::ChooseWaitMs(&bad, &bad), standin::kDefaultWaitMs);
  EXPECT_EQ(standin::ChooseWaitMs(nullptr, nullptr), 2000u);
}

TEST(HypervisorSetupTest, FolderFromOverrideElseProgramFiles) {
  const struct {
    const wchar_t* override_folder;
    const wchar_t* program_files_64;
    const wchar_t* program_files;
    const wchar_t* folder;
  } kCases[] = {
      {L"D:\\vm", L"C:\\Program Files", L"C:\\Program Files (x86)",
       L"D:\\vm\\"},
      {L"D:\\vm\\", L"", L"", L"D:\\vm\\"},
      {L"", L"C:\\Program Files", L"C:\\Program Files (x86)",
       L"C:\\Program Files\\Kalmor\\VirtualBox\\"},
      {L"", L"", L"C:\\Program Files\\",
       L"C:\\Program Files\\Kalmor\\VirtualBox\\"},
      {L"", L"", L"", L""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(standin::ChooseHypervisorFolder(
                  c.override_folder, c.program_files_64, c.program_files),
              c.folder)
        << util::WideToUtf8(c.override_folder) << "|"
        << util::WideToUtf8(c.program_files_64);
  }
}

// The emulator records its command line exactly as given, spaces, quotes
// and non-ASCII text included, and the integrity level it runs at; every
// start adds two lines.
TEST(StandInTest, QivRecordsCommandLineAndIntegrity) {
  TestFolder folder;
  std::wstring sub = folder.Child(L"Program Files x");
  ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
  const std::wstring exe = CopyStandIn(sub, L"Qiv.exe");
  const std::string level = standin::ProcessIntegrityText();
  const std::wstring kTails[] = {
      L" -run:x \"two words\"",
      L"",
      L" \"-apk:C:\\My Games\\a b.apk\"",
      L" -run:\u6cf0\u7ef4 %1 %2 %3",
      L"  -run:  ",
  };
  std::string expected;
  for (const std::wstring& tail : kTails) {
    const std::wstring command = L"\"" + exe + L"\"" + tail;
    ScopedProcess qiv;
    ASSERT_TRUE(qiv.Start(command)) << GetLastError();
    EXPECT_EQ(qiv.Finish(), 0) << util::WideToUtf8(command);
    expected += util::WideToUtf8(command) + "\r\n" + level + "\r\n";
    EXPECT_EQ(ReadTestFile(sub + L"\\qiv_launch.txt"), expected);
  }
  EXPECT_EQ(Quoted(exe) + " -run:x \"two words\"",
            expected.substr(0, expected.find("\r\n")));
}

// Started with a token lowered as the installer lowers it, the emulator
// records that level. Wine accepts the label but ignores it (every token
// reads as High and new processes get the caller's token): there the test
// has nothing to observe.
TEST(StandInTest, QivRecordsTheLevelItIsStartedAt) {
  EXPECT_TRUE(std::regex_match(
      standin::ProcessIntegrityText(),
      std::regex("(Low|Medium|High|System) \\(0x0000[0-9A-F]{4}\\)")))
      << standin::ProcessIntegrityText();
  const struct {
    DWORD rid;
    const char* text;
  } kCases[] = {
      {SECURITY_MANDATORY_MEDIUM_RID, "Medium (0x00002000)"},
      {SECURITY_MANDATORY_LOW_RID, "Low (0x00001000)"},
  };
  TestFolder folder;
  const std::wstring exe = CopyStandIn(folder.path(), L"Qiv.exe");
  std::string expected;
  for (const auto& c : kCases) {
    base::ScopedKernelHandle token(LoweredToken(c.rid));
    ASSERT_TRUE(token.valid()) << GetLastError();
    const std::string level = standin::TokenIntegrityText(token.get());
    if (level != c.text && RunningUnderWine()) {
      GTEST_SKIP()
          << "integrity labels are ignored here: a lowered token reads "
          << level;
    }
    EXPECT_EQ(level, c.text);
    const std::wstring command = L"\"" + exe + L"\" -run:x";
    ScopedProcess qiv;
    bool started = qiv.StartAsUser(token.get(), command);
    token.Close();
    ASSERT_TRUE(started) << GetLastError();
    EXPECT_EQ(qiv.Finish(), 0);
    expected += util::WideToUtf8(command) + "\r\n" + c.text + "\r\n";
  }
  EXPECT_EQ(ReadTestFile(folder.Child(L"qiv_launch.txt")), expected);
}

// Each program records its start; with the stay switch it keeps running
// until killed, without it it ends at once with 0.
TEST(StandInTest, ProgramsRecordStartAndStayOnlyWhenAsked) {
  const struct {
    const wchar_t* exe;
    const wchar_t* record;
  } kPrograms[] = {
      {L"Qiv.exe", L"qiv_launch.txt"},
      {L"Stagehand.exe", L"Stagehand_started.txt"},
      {L"Qiv_unload.exe", L"Qiv_unload_started.txt"},
      {L"QivVMHandle.exe", L"QivVMHandle_started.txt"},
      {L"qiv_adb.exe", L"qiv_adb_started.txt"},
  };
  TestFolder folder;
  for (const auto& p : kPrograms) {
    SCOPED_TRACE(util::WideToUtf8(p.exe));
    const std::wstring exe = CopyStandIn(folder.path(), p.exe);
    const std::wstring record = folder.Child(p.record);
    const bool is_qiv = std::wstring(p.exe) == L"Qiv.exe";
    const size_t lines_per_start = is_qiv ? 2 : 1;

    const std::wstring staying = L"\"" + exe + L"\" -standin:stay";
    ScopedProcess stays;
    ASSERT_TRUE(stays.Start(staying));
    std::string text = WaitForLines(record, lines_per_start);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), util::WideToUtf8(staying));
    EXPECT_TRUE(stays.StillRunningAfter(500));
    stays.Kill();

    const std::wstring plain = L"\"" + exe + L"\" -x";
    ScopedProcess ends;
    ASSERT_TRUE(ends.Start(plain));
    EXPECT_EQ(ends.Finish(), 0);
    text = ReadTestFile(record);
    if (!is_qiv)
      EXPECT_EQ(text, util::WideToUtf8(staying) + "\r\n" +
                          util::WideToUtf8(plain) + "\r\n");
    else
      EXPECT_NE(text.find("\r\n" + util::WideToUtf8(plain) + "\r\n"),
                std::string::npos);
  }
}

// The audio component: DllRegisterServer (looked up by its plain name, as
// the installer does) succeeds and leaves its record; so does the
// unregistration.
TEST(StandInTest, SoundTapRecordsRegistration) {
  TestFolder folder;
  const std::wstring dll = CopyStandIn(folder.path(), L"sound_tap.dll");
  HMODULE module = LoadLibraryW(dll.c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  using EntryPoint = HRESULT(STDAPICALLTYPE*)();
  auto reg = reinterpret_cast<EntryPoint>(reinterpret_cast<void (*)()>(
      GetProcAddress(module, "DllRegisterServer")));
  auto unreg = reinterpret_cast<EntryPoint>(reinterpret_cast<void (*)()>(
      GetProcAddress(module, "DllUnregisterServer")));
  ASSERT_NE(reg, nullptr);
  ASSERT_NE(unreg, nullptr);
  const std::wstring record = folder.Child(L"sound_tap_registered.txt");
  EXPECT_FALSE(util::PathExists(record));
  EXPECT_EQ(reg(), S_OK);
  const std::string self = util::WideToUtf8(GetCommandLineW());
  EXPECT_EQ(ReadTestFile(record), "DllRegisterServer " + self + "\r\n");
  EXPECT_EQ(unreg(), S_OK);
  EXPECT_EQ(
      ReadTestFile(record),
      "DllRegisterServer " + self + "\r\nDllUnregisterServer " + self + "\r\n");
  FreeLibrary(module);
}

// The hypervisor package installer's stand-in, laid out as in the install
// tree (qivvm\QIVVMa.exe, bin\QivVMHandle.exe) with its wait in the file
// beside it: it waits, then creates the folder with QivVMHandle.exe in it
// and writes "InstallDir" with a trailing backslash in the 64-bit view.
// The environment's wait wins over the file's.
TEST(HypervisorSetupTest, WaitsThenInstallsFolderAndInstallDir) {
  const struct {
    const wchar_t* exe;
    const char* file_wait;
    const wchar_t* env_wait;  // null: not set
    bool handle_in_bin;       // QivVMHandle.exe in ..\bin rather than beside
    DWORD at_least_ms;
  } kCases[] = {
      {L"QIVVMa.exe", "1500\r\n", nullptr, true, 1500},
      {L"QIVVMx.exe", "100", L"2600", false, 2600},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(util::WideToUtf8(c.exe));
    TestFolder folder;
    const std::wstring qivvm = folder.Child(L"qivvm");
    const std::wstring bin = folder.Child(L"bin");
    ASSERT_TRUE(CreateDirectoryW(qivvm.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(bin.c_str(), nullptr));
    const std::wstring exe = CopyStandIn(qivvm, c.exe);
    const std::wstring handle =
        CopyStandIn(c.handle_in_bin ? bin : qivvm, L"QivVMHandle.exe");
    ASSERT_TRUE(WriteTestFile(qivvm + L"\\QIVVM_wait_ms.txt", c.file_wait));
    // No trailing backslash here: the stand-in adds it.
    const std::wstring target = folder.Child(L"Kalmor VM\\Virtual Box");
    ScopedEnvironment dir(standin::kFolderEnvironment, target);
    std::unique_ptr<ScopedEnvironment> wait;
    if (c.env_wait != nullptr)
      wait.reset(new ScopedEnvironment(standin::kWaitEnvironment, c.env_wait));

    ScopedProcess vm;
    // GetTickCount: the 32-bit flavour builds for XP, which has no
    // GetTickCount64; a DWORD difference is right across a wrap.
    const DWORD start = GetTickCount();
    ASSERT_TRUE(vm.Start(exe));
    EXPECT_EQ(vm.Finish(), 0);
    EXPECT_GE(GetTickCount() - start, c.at_least_ms);

    std::wstring install_dir;
    EXPECT_TRUE(util::RegReadString(HKEY_LOCAL_MACHINE, standin::kHypervisorKey,
                                    standin::kHypervisorValue, &install_dir));
    EXPECT_EQ(install_dir, target + L"\\");
    const std::string copied = ReadTestFile(install_dir + L"QivVMHandle.exe");
    EXPECT_FALSE(copied.empty());
    EXPECT_EQ(copied, ReadTestFile(handle));
    std::wstring name(c.exe);
    EXPECT_EQ(ReadTestFile(qivvm + L"\\" + name.substr(0, name.size() - 4) +
                           L"_started.txt"),
              util::WideToUtf8(exe) + "\r\n");

    base::ScopedRegKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, standin::kHypervisorKey, 0,
                      KEY_SET_VALUE | KEY_WOW64_64KEY,
                      key.Receive()) == ERROR_SUCCESS)
      RegDeleteValueW(key.get(), standin::kHypervisorValue);
  }
}
