// The system checks against the real system under wine: the OpenGL probe
// with the library the program carries, the emulator's processes ended
// through their handles, and the registry and volume reads.
//
// This program runs in a wine prefix of its own (see installer/CMakeLists):
// the processes it starts and ends and the registry keys it writes meet no
// other test's.
#include <windows.h>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "installer/emulator_processes.h"
#include "installer/fat32_check.h"
#include "installer/opengl_probe.h"
#include "installer/previous_install.h"
#include "installer/system_access.h"
#include "installer/util/file_util.h"
#include "installer/util/glut_library.h"
#include "installer/util/registry_util.h"
#include "installer/util/string_conv.h"
#include "testing/test_folder.h"
#include "testing/wine_path.h"

namespace installer {
namespace {

constexpr DWORD kBoundMs = 30000;

std::wstring BuiltStandIn(const wchar_t* name) {
  return testing_support::WindowsPathOf(QIV_STANDIN_DIR) + L"\\" + name;
}

BOOL CALLBACK CountGlutWindow(HWND window, LPARAM count) {
  wchar_t name[64] = {0};
  GetClassNameW(window, name, 64);
  if (lstrcmpiW(name, L"FREEGLUT") == 0) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// Windows of the FREEGLUT class anywhere on the desktop. GLUT's window is
// top-level; EnumWindows sees hidden ones too.
int CountGlutWindows() {
  int count = 0;
  EnumWindows(&CountGlutWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

// Runs whatever messages this thread has, as the file thread's shell
// operations later do.
void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The embedded library, written out, opens an OpenGL window and reports a
// version; afterwards the library is no longer loaded, its window is gone
// and the file can be deleted.
TEST(OpenGlProbeWineTest, ReadsVersionFromEmbeddedLibrary) {
  TestFolder folder;
  const std::wstring library = folder.Child(L"glut32.dll");
  ASSERT_TRUE(util::WriteGlutLibrary(library));

  OpenGlProbeResult result = ProbeOpenGL(library);
  EXPECT_EQ(OpenGlProbeStep::kVersionRead, result.step);
  EXPECT_EQ("", result.glut_error);
  // Mesa on Xvfb: "4.5 (Compatibility Profile) Mesa ...".
  EXPECT_GE(OpenGlMajorDigit(result.version), 2u) << result.version;
  EXPECT_FALSE(result.too_old);
  std::cout << "GL_VERSION: " << result.version << std::endl;

  EXPECT_EQ(nullptr, GetModuleHandleW(L"glut32.dll"));
  EXPECT_EQ(0, CountGlutWindows());
  PumpMessages();
  EXPECT_TRUE(DeleteFileW(library.c_str())) << GetLastError();
}

// Without a window on the screen (an unattended run): the same version,
// no GLUT window, the library freed.
TEST(OpenGlProbeWineTest, HiddenWindowReadsTheSameVersion) {
  TestFolder folder;
  const std::wstring library = folder.Child(L"glut32.dll");
  ASSERT_TRUE(util::WriteGlutLibrary(library));
  const OpenGlProbeResult shown = ProbeOpenGL(library);
  OpenGlProbeResult hidden = ProbeOpenGL(library, OpenGlProbeWindow::kHidden);
  EXPECT_EQ(OpenGlProbeStep::kVersionRead, hidden.step);
  EXPECT_EQ("", hidden.glut_error);
  EXPECT_EQ(shown.version, hidden.version);
  EXPECT_GE(OpenGlMajorDigit(hidden.version), 2u) << hidden.version;
  EXPECT_EQ(nullptr, GetModuleHandleW(L"glut32.dll"));
  EXPECT_EQ(0, CountGlutWindows());
  PumpMessages();
  EXPECT_TRUE(DeleteFileW(library.c_str())) << GetLastError();
}

// The premise of the tests below: a loaded library's file cannot be deleted
// (wine refuses it with ERROR_ACCESS_DENIED, as Windows does), so a file
// that deletes is a library no longer loaded.
TEST(OpenGlProbeWineTest, LoadedLibraryCannotBeDeleted) {
  TestFolder folder;
  const std::wstring library = folder.Child(L"glut32.dll");
  ASSERT_TRUE(util::WriteGlutLibrary(library));
  HMODULE module = LoadLibraryW(library.c_str());
  ASSERT_NE(nullptr, module) << GetLastError();
  EXPECT_FALSE(DeleteFileW(library.c_str()));
  FreeLibrary(module);
  EXPECT_TRUE(DeleteFileW(library.c_str())) << GetLastError();
}

// A library without glutInit stops the probe early; it is freed all the
// same, so the file the installer wrote can be deleted.
TEST(OpenGlProbeWineTest, LibraryWithoutGlutInit) {
  TestFolder folder;
  const std::wstring library = folder.Child(L"glut32.dll");
  ASSERT_TRUE(
      CopyFileW(BuiltStandIn(L"sound_tap.dll").c_str(), library.c_str(), FALSE))
      << GetLastError();
  OpenGlProbeResult result = ProbeOpenGL(library);
  EXPECT_EQ(OpenGlProbeStep::kNoGlutInit, result.step);
  EXPECT_EQ("", result.version);
  EXPECT_FALSE(result.too_old);
  EXPECT_EQ(nullptr, GetModuleHandleW(L"glut32.dll"));
  EXPECT_TRUE(DeleteFileW(library.c_str())) << GetLastError();
}

TEST(OpenGlProbeWineTest, MissingLibrarySaysNothing) {
  TestFolder folder;
  OpenGlProbeResult result = ProbeOpenGL(folder.Child(L"glut32.dll"));
  EXPECT_EQ(OpenGlProbeStep::kLibraryNotLoaded, result.step);
  EXPECT_FALSE(result.too_old);
}

// One started stand-in; ended in the destructor if it still runs.
class StandIn {
 public:
  explicit StandIn(const std::wstring& exe) : exe_(exe) {
    std::wstring command = L"\"" + exe + L"\" -standin:stay";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    started_ = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0,
                              nullptr, nullptr, &startup, &info_) != FALSE;
  }
  ~StandIn() {
    if (!started_) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info_.hProcess, 9);
      WaitForSingleObject(info_.hProcess, kBoundMs);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  bool started() const { return started_; }
  DWORD id() const { return info_.dwProcessId; }
  const std::wstring& exe() const { return exe_; }
  bool EndsWithin(DWORD ms) {
    return WaitForSingleObject(info_.hProcess, ms) == WAIT_OBJECT_0;
  }
  bool Running() {
    return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
  }

 private:
  std::wstring exe_;
  PROCESS_INFORMATION info_ = {};
  bool started_ = false;
};

// Lines of the stand-ins' shared record that name the stay switch: one per
// stand-in that has started.
int StartedStandIns(const std::wstring& record) {
  std::string text = ReadTestFile(record);
  int count = 0;
  for (size_t at = text.find("-standin:stay"); at != std::string::npos;
       at = text.find("-standin:stay", at + 1))
    ++count;
  return count;
}

// Every name of the list runs once, qiv.exe twice (copies of the Qiv.exe
// stand-in, which stays until killed). One call ends exactly one process of
// each name: both qiv.exe are not ended, only the first one found.
TEST(EmulatorProcessesWineTest, EndsFirstProcessOfEachName) {
  ASSERT_TRUE(EmulatorProcessesToEnd(util::ListProcesses()).empty())
      << "a process of the list already runs in this prefix";
  TestFolder folder;
  std::vector<std::unique_ptr<StandIn>> stand_ins;
  for (const wchar_t* name : kEmulatorProcessNames) {
    const std::wstring exe = folder.Child(name);
    ASSERT_TRUE(CopyFileW(BuiltStandIn(L"Qiv.exe").c_str(), exe.c_str(), FALSE))
        << GetLastError();
    stand_ins.emplace_back(new StandIn(exe));
    if (lstrcmpiW(name, L"qiv.exe") == 0)
      stand_ins.emplace_back(new StandIn(exe));
  }
  for (const auto& stand_in : stand_ins) ASSERT_TRUE(stand_in->started());
  // Each copy records its start in qiv_launch.txt beside it.
  const std::wstring record = folder.Child(L"qiv_launch.txt");
  const DWORD deadline = GetTickCount() + kBoundMs;
  while (StartedStandIns(record) < static_cast<int>(stand_ins.size()) &&
         GetTickCount() < deadline)
    Sleep(20);  // polling a file the stand-ins write; bounded above
  ASSERT_EQ(static_cast<int>(stand_ins.size()), StartedStandIns(record));

  const DWORD first_qiv = util::FindProcessIdByName(L"qiv.exe");
  ASSERT_NE(0u, first_qiv);

  std::vector<DWORD> ended = KillEmulatorProcesses(RealSystemAccess());
  EXPECT_EQ(static_cast<size_t>(kEmulatorProcessCount), ended.size());

  StandIn* spared = nullptr;
  for (const auto& stand_in : stand_ins) {
    bool is_qiv =
        lstrcmpiW(util::FileNameOf(stand_in->exe()).c_str(), L"qiv.exe") == 0;
    if (is_qiv && stand_in->id() != first_qiv) {
      spared = stand_in.get();
      continue;
    }
    EXPECT_TRUE(stand_in->EndsWithin(kBoundMs))
        << util::WideToUtf8(util::FileNameOf(stand_in->exe())) << " still runs";
  }
  ASSERT_NE(nullptr, spared);
  EXPECT_TRUE(spared->Running()) << "the second qiv.exe was ended too";
  // It is the one a second call ends.
  EXPECT_EQ(std::vector<DWORD>{spared->id()},
            KillEmulatorProcesses(RealSystemAccess()));
  EXPECT_TRUE(spared->EndsWithin(kBoundMs));
}

// Makes `folder` the current folder until the end of the scope.
class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const std::wstring& folder) {
    wchar_t old[MAX_PATH] = {0};
    GetCurrentDirectoryW(MAX_PATH, old);
    old_ = old;
    SetCurrentDirectoryW(folder.c_str());
  }
  ~ScopedCurrentFolder() { SetCurrentDirectoryW(old_.c_str()); }
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  std::wstring old_;
};

// A "TASKKILL.bat" in the current folder (where the installer's own folder,
// often the user's downloads, usually is) is what a command interpreter
// finds before the system's TASKKILL.EXE. Ending the emulator runs none of
// it, and the emulator still ends.
TEST(EmulatorProcessesWineTest, RunsNoProgramOfTheCurrentFolder) {
  TestFolder folder;
  const std::wstring marker = folder.Child(L"planted_ran.txt");
  ASSERT_TRUE(
      WriteTestFile(folder.Child(L"TASKKILL.bat"),
                    "@echo planted> \"" + util::WideToUtf8(marker) + "\"\r\n"));
  const std::wstring exe = folder.Child(L"Qiv.exe");
  ASSERT_TRUE(CopyFileW(BuiltStandIn(L"Qiv.exe").c_str(), exe.c_str(), FALSE))
      << GetLastError();
  StandIn emulator(exe);
  ASSERT_TRUE(emulator.started());
  const std::wstring record = folder.Child(L"qiv_launch.txt");
  const DWORD deadline = GetTickCount() + kBoundMs;
  while (StartedStandIns(record) < 1 && GetTickCount() < deadline)
    Sleep(20);  // polling a file the stand-in writes; bounded above
  ASSERT_EQ(1, StartedStandIns(record));

  std::vector<DWORD> ended;
  {
    ScopedCurrentFolder current(folder.path());
    ended = KillEmulatorProcesses(RealSystemAccess());
  }
  EXPECT_EQ(std::vector<DWORD>{emulator.id()}, ended);
  EXPECT_TRUE(emulator.EndsWithin(kBoundMs)) << "the emulator still runs";
  EXPECT_FALSE(util::PathExists(marker)) << "TASKKILL.bat ran";
}

// Deletes a registry key of the native view when the test ends.
class ScopedTestKey {
 public:
  ScopedTestKey(HKEY root, const std::wstring& subkey)
      : root_(root), subkey_(subkey) {
    RegDeleteKeyW(root_, subkey_.c_str());
  }
  ~ScopedTestKey() { RegDeleteKeyW(root_, subkey_.c_str()); }

 private:
  HKEY root_;
  std::wstring subkey_;
};

TEST(PreviousInstallWineTest, RegisteredFolder) {
  bool wow64 = false;
  ASSERT_TRUE(util::QueryWow64Process(&wow64));
  ScopedTestKey key(HKEY_LOCAL_MACHINE, SetupInfoKey(wow64));
  TestFolder folder;

  PreviousInstall found;
  CheckFailure failure;
  ASSERT_TRUE(DetectPreviousInstall(RealSystemAccess(), &found, &failure));
  EXPECT_EQ(L"", found.path);

  ASSERT_TRUE(util::RegWriteString(HKEY_LOCAL_MACHINE, SetupInfoKey(wow64),
                                   L"InstallPath", folder.path()));
  ASSERT_TRUE(DetectPreviousInstall(RealSystemAccess(), &found, &failure));
  EXPECT_EQ(folder.path(), found.path);
  EXPECT_EQ(wow64, found.is_64bit_os);

  ASSERT_TRUE(util::RegWriteString(HKEY_LOCAL_MACHINE, SetupInfoKey(wow64),
                                   L"InstallPath", folder.Child(L"gone")));
  ASSERT_TRUE(DetectPreviousInstall(RealSystemAccess(), &found, &failure));
  EXPECT_EQ(L"", found.path);
}

TEST(BackupPackWineTest, DeletesKeptPack) {
  ScopedTestKey key(HKEY_LOCAL_MACHINE, kBackupPackKey);
  TestFolder folder;
  const std::wstring pack_folder = folder.path() + L"\\";
  const std::wstring pack = folder.Child(L"QivInsPack1700000000");
  ASSERT_TRUE(WriteTestFile(pack, "7z pack"));
  EXPECT_FALSE(DeleteStaleBackupPack(RealSystemAccess(), pack_folder));

  ASSERT_TRUE(util::RegWriteString(HKEY_LOCAL_MACHINE, kBackupPackKey,
                                   kBackupPackValue, pack));
  ASSERT_TRUE(util::RegWriteString(HKEY_LOCAL_MACHINE, kBackupPackKey,
                                   kBackupSizeValue, L"7"));
  std::wstring path, size;
  ASSERT_TRUE(ReadBackupPackInfo(RealSystemAccess(), &path, &size));
  EXPECT_EQ(pack, path);
  EXPECT_EQ(L"7", size);
  EXPECT_TRUE(DeleteStaleBackupPack(RealSystemAccess(), pack_folder));
  EXPECT_FALSE(util::PathExists(pack));
  // A registered folder is not a pack: nothing is deleted.
  ASSERT_TRUE(util::RegWriteString(HKEY_LOCAL_MACHINE, kBackupPackKey,
                                   kBackupPackValue, folder.path()));
  EXPECT_FALSE(DeleteStaleBackupPack(RealSystemAccess(), pack_folder));
  EXPECT_TRUE(util::PathExists(folder.path()));
}

// A file the registry names outside the pack folder stays, whoever wrote
// the value; so does one named through the classes view (wine does not
// merge the user's classes into it, Windows does: the reading side never
// asks that view).
TEST(BackupPackWineTest, LeavesFilesOutsideThePackFolder) {
  ScopedTestKey key(HKEY_LOCAL_MACHINE, kBackupPackKey);
  ScopedTestKey merged(HKEY_CLASSES_ROOT, L"RegNodMore.01lx");
  TestFolder folder;
  const std::wstring pack_folder = folder.Child(L"QivInsPackFileder\\");
  ASSERT_TRUE(CreateDirectoryW(pack_folder.c_str(), nullptr));
  const std::wstring victim = folder.Child(L"victim.txt");
  ASSERT_TRUE(WriteTestFile(victim, "not yours"));
  ASSERT_TRUE(util::RegWriteString(HKEY_LOCAL_MACHINE, kBackupPackKey,
                                   kBackupPackValue, victim));
  ASSERT_TRUE(util::RegWriteString(HKEY_LOCAL_MACHINE, kBackupPackKey,
                                   kBackupSizeValue, L"9"));
  EXPECT_FALSE(DeleteStaleBackupPack(RealSystemAccess(), pack_folder));
  ASSERT_TRUE(util::RegWriteString(HKEY_LOCAL_MACHINE, kBackupPackKey,
                                   kBackupPackValue,
                                   pack_folder + L"..\\victim.txt"));
  EXPECT_FALSE(DeleteStaleBackupPack(RealSystemAccess(), pack_folder));
  EXPECT_EQ("not yours", ReadTestFile(victim));
}

// The volume query answers for a real drive, and the drive of wine's
// system folder is not FAT32.
TEST(Fat32WineTest, RealVolumeQuery) {
  std::wstring name;
  ASSERT_TRUE(RealSystemAccess().VolumeFileSystemName(L"C:\\", &name));
  EXPECT_FALSE(name.empty());
  std::cout << "C:\\ file system: " << util::WideToUtf8(name) << std::endl;
  EXPECT_FALSE(CheckFat32(RealSystemAccess(), L"C:\\Program Files\\Qiv"));
  EXPECT_FALSE(RealSystemAccess().VolumeFileSystemName(L"Q:\\", &name));
}

}  // namespace
}  // namespace installer
