/*
 * Tests previous-install detection and stale pack deletion against FakeSystemAccess. The fake
 * serves registry values keyed by full path, plus directories, readable files, reparse points and
 * a count of failing WoW64 probes. It records every call as a string, so the tests count probes,
 * sleeps, reads and deletions. The cases cover view selection, retry timing, the read order of the
 * backup values, confinement of the deleted file, and refusal of the HKEY_CLASSES_ROOT view and of
 * links.
 */
#include "installer/previous_install.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/fake_system_access.h"

namespace installer {
namespace {

// The fake's registry keys are the root, key path and value name joined by backslashes.
const wchar_t kNativeValue[] =
    L"HKLM\\SOFTWARE\\FelcoraOnline\\SetupInfo\\InstallPath";
const wchar_t kWow64Value[] =
    L"HKLM\\SOFTWARE\\Wow6432Node\\FelcoraOnline\\SetupInfo\\InstallPath";
const wchar_t kBackupValue[] =
    L"HKLM\\SOFTWARE\\Classes\\RegNodMore.01lx\\backup";
const wchar_t kBackupSize[] =
    L"HKLM\\SOFTWARE\\Classes\\RegNodMore.01lx\\backupsize";
// What HKEY_CLASSES_ROOT shows: on Windows the user's own classes merged
// over the machine's, so any user can set it.
const wchar_t kMergedBackupValue[] = L"HKCR\\RegNodMore.01lx\\backup";
const wchar_t kMergedBackupSize[] = L"HKCR\\RegNodMore.01lx\\backupsize";
// A file directly inside kPackFolder: the only shape DeleteStaleBackupPack deletes.
const wchar_t kPackFolder[] =
    L"C:\\Users\\u\\AppData\\Local\\QivInsPackFileder\\";
const wchar_t kPack[] =
    L"C:\\Users\\u\\AppData\\Local\\QivInsPackFileder\\QivInsPack1700000000";

// Exact matches only; call strings look like "QueryWow64", "SleepMs:100" or "ReadRegistryString:"
// followed by the full value path.
size_t CountCalls(const FakeSystemAccess& system, const std::wstring& call) {
  size_t count = 0;
  for (const std::wstring& made : system.calls) count += made == call;
  return count;
}

TEST(PreviousInstallTest, SetupInfoKeyPerView) {
  EXPECT_EQ(L"SOFTWARE\\Wow6432Node\\FelcoraOnline\\SetupInfo",
            SetupInfoKey(true));
  EXPECT_EQ(L"SOFTWARE\\FelcoraOnline\\SetupInfo", SetupInfoKey(false));
}

// Each case sets the probe failures, the view, both registered values and whether D:\Qiv exists,
// then checks the result, the failure and the call counts.
TEST(PreviousInstallTest, Table) {
  struct Case {
    const char* name;
    int wow64_failures;
    bool wow64;
    const wchar_t* native_value;  // null: no value
    const wchar_t* wow64_value;
    bool folder_exists;
    bool ok;
    bool is_64bit;
    const wchar_t* path;
  };
  // On 32-bit only the native value is used, and on 64-bit only the Wow6432Node one, even when the
  // other holds a different folder. Four probe failures still succeed on the fifth attempt.
  const Case cases[] = {
      {"32-bit Windows", 0, false, L"D:\\Qiv", L"E:\\Other", true, true, false,
       L"D:\\Qiv"},
      {"64-bit Windows reads the Wow6432Node key", 0, true, L"D:\\Other",
       L"D:\\Qiv", true, true, true, L"D:\\Qiv"},
      {"nothing registered", 0, true, nullptr, nullptr, false, true, true, L""},
      {"registered folder gone", 0, false, L"D:\\Qiv", nullptr, false, true,
       false, L""},
      {"probe answers at the fifth attempt", 4, true, nullptr, L"D:\\Qiv", true,
       true, true, L"D:\\Qiv"},
      {"probe fails five times", 5, true, nullptr, L"D:\\Qiv", true, false,
       false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystemAccess system;
    system.wow64_failures = c.wow64_failures;
    system.wow64 = c.wow64;
    if (c.native_value) system.registry[kNativeValue] = c.native_value;
    if (c.wow64_value) system.registry[kWow64Value] = c.wow64_value;
    if (c.folder_exists) system.directories.insert(L"D:\\Qiv");

    PreviousInstall found;
    // Both outputs are seeded so the test sees the path cleared on every outcome and the failure
    // untouched on success.
    found.path = L"stale";
    CheckFailure failure{MsgServerError, "untouched"};
    EXPECT_EQ(c.ok, DetectPreviousInstall(system, &found, &failure));
    EXPECT_EQ(c.is_64bit, found.is_64bit_os);
    EXPECT_EQ(c.path, found.path);
    if (c.ok) {
      EXPECT_EQ("untouched", failure.kind);
    } else {
      // The processor-info notice, no kind: no error report is sent.
      EXPECT_EQ(MsgProcessorInfo, failure.message);
      EXPECT_EQ("", failure.kind);
    }
    // 4 failures make 5 probes and 4 sleeps; 5 failures also make 5 probes, capped at
    // kWow64Attempts, and 4 sleeps.
    int attempts = c.wow64_failures < kWow64Attempts ? c.wow64_failures + 1
                                                     : kWow64Attempts;
    EXPECT_EQ(static_cast<size_t>(attempts), CountCalls(system, L"QueryWow64"));
    // 100 ms between two attempts, none after the last.
    EXPECT_EQ(static_cast<size_t>(attempts - 1),
              CountCalls(system, L"SleepMs:100"));
    // On success exactly one read of the chosen view is made; on failure none.
    EXPECT_EQ(c.ok ? 1u : 0u,
              CountCalls(system, std::wstring(L"ReadRegistryString:") +
                                     (c.wow64 ? kWow64Value : kNativeValue)));
  }
}

TEST(BackupPackTest, ReadInfo) {
  struct Case {
    const char* name;
    const wchar_t* backup;
    const wchar_t* size;
    bool ok;
    size_t reads;
  };
  // "no path" makes a single read: the size value is never asked for.
  const Case cases[] = {
      {"both values", L"C:\\pack.7z", L"123456", true, 2},
      {"no size", L"C:\\pack.7z", nullptr, false, 2},
      // The size is read only after the path.
      {"no path", nullptr, L"123456", false, 1},
      {"nothing", nullptr, nullptr, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystemAccess system;
    if (c.backup) system.registry[kBackupValue] = c.backup;
    if (c.size) system.registry[kBackupSize] = c.size;
    std::wstring path = L"old", size = L"old";
    EXPECT_EQ(c.ok, ReadBackupPackInfo(system, &path, &size));
    // On failure both outputs keep "old".
    EXPECT_EQ(c.ok ? c.backup : L"old", path);
    EXPECT_EQ(c.ok ? c.size : L"old", size);
    // Every recorded call here is a registry read, so the total equals the read count.
    EXPECT_EQ(c.reads, system.calls.size());
  }
}

TEST(BackupPackTest, DeleteStale) {
  struct Case {
    const char* name;
    const wchar_t* backup;
    const wchar_t* size;
    bool readable;
    bool deleted;
  };
  // Confinement cases: a system file, a path climbing out through "..", a file in a subfolder and
  // the folder itself are never deleted. An empty path is marked readable but still fails
  // IsFileInPackFolder.
  const Case cases[] = {
      {"kept pack", kPack, L"1", true, true},
      {"pack gone or unreadable", kPack, L"1", false, false},
      {"empty path", L"", L"1", true, false},
      {"no size value", kPack, nullptr, true, false},
      {"nothing registered", nullptr, nullptr, true, false},
      // Only a file directly in the pack folder is ever deleted.
      {"outside the pack folder", L"C:\\Windows\\System32\\kernel32.dll", L"1",
       true, false},
      {"climbing out",
       L"C:\\Users\\u\\AppData\\Local\\QivInsPackFileder\\..\\x", L"1", true,
       false},
      {"below the pack folder",
       L"C:\\Users\\u\\AppData\\Local\\QivInsPackFileder\\apkpack\\a.apk", L"1",
       true, false},
      {"the pack folder itself", kPackFolder, L"1", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystemAccess system;
    if (c.backup) system.registry[kBackupValue] = c.backup;
    if (c.size) system.registry[kBackupSize] = c.size;
    // A file is marked readable only when a path is registered.
    if (c.readable && c.backup) system.readable_files.insert(c.backup);
    EXPECT_EQ(c.deleted, DeleteStaleBackupPack(system, kPackFolder));
    size_t deletions = 0;
    for (const std::wstring& call : system.calls)
      deletions += call.rfind(L"DeleteFileForce:", 0) == 0;
    EXPECT_EQ(c.deleted ? 1u : 0u, deletions);
    if (c.deleted) {
      EXPECT_EQ(
          1u, CountCalls(system, std::wstring(L"DeleteFileForce:") + c.backup));
    }
  }
}

// The values any user can set through their own classes are not read: a
// victim named there stays.
TEST(BackupPackTest, UserClassesAreNotRead) {
  // Only the HKEY_CLASSES_ROOT entries are set; with the HKLM values absent, nothing is read or
  // deleted.
  FakeSystemAccess system;
  system.registry[kMergedBackupValue] = kPack;
  system.registry[kMergedBackupSize] = L"1";
  system.readable_files.insert(kPack);
  EXPECT_FALSE(ReadBackupPackInfo(system, nullptr, nullptr));
  EXPECT_FALSE(DeleteStaleBackupPack(system, kPackFolder));
  EXPECT_EQ(0u, CountCalls(system, std::wstring(L"DeleteFileForce:") + kPack));
}

// A link for the pack folder or for the pack itself leads the deletion
// elsewhere: nothing is deleted.
TEST(BackupPackTest, NothingThroughALink) {
  // Two separate runs: the folder as asked without its trailing backslash, then the pack file
  // itself, each the only reparse point of its run.
  const std::wstring folder = kPackFolder;
  for (const std::wstring& link :
       {folder.substr(0, folder.size() - 1), std::wstring(kPack)}) {
    FakeSystemAccess system;
    system.registry[kBackupValue] = kPack;
    system.registry[kBackupSize] = L"1";
    system.readable_files.insert(kPack);
    system.reparse_points.insert(link);
    EXPECT_FALSE(DeleteStaleBackupPack(system, kPackFolder));
    EXPECT_EQ(0u,
              CountCalls(system, std::wstring(L"DeleteFileForce:") + kPack));
  }
}

TEST(BackupPackTest, FileInPackFolderTable) {
  const struct {
    const wchar_t* path;
    bool inside;
  } cases[] = {
      {L"C:\\L\\QivInsPackFileder\\QivInsPack1", true},
      {L"c:\\l\\qivinspackfileder\\QivInsPack1", true},
      {L"C:/L/QivInsPackFileder/QivInsPack1", true},
      {L"C:\\L\\QivInsPackFileder\\.\\QivInsPack1", true},
      {L"C:\\L\\QivInsPackFileder\\apkpack\\..\\QivInsPack1", true},
      {L"C:\\L\\QivInsPackFileder\\", false},
      {L"C:\\L\\QivInsPackFileder", false},
      {L"C:\\L\\QivInsPackFileder\\..\\victim", false},
      {L"C:\\L\\QivInsPackFileder\\apkpack\\a.apk", false},
      {L"C:\\L\\QivInsPackFileder2\\QivInsPack1", false},
      {L"C:\\L\\QivInsPackFileder\\QivInsPack1:stream", false},
      {L"D:\\L\\QivInsPackFileder\\QivInsPack1", false},
      {L"QivInsPack1", false},
      {L"", false},
  };
  // Matching ignores case, accepts '/' and resolves "." and "..". A sibling folder with a longer
  // name, another drive, a stream and a bare name are outside.
  for (const auto& c : cases) {
    EXPECT_EQ(c.inside,
              IsFileInPackFolder(c.path, L"C:\\L\\QivInsPackFileder\\"))
        << std::string(c.path, c.path + wcslen(c.path));
  }
  // An empty folder matches nothing.
  EXPECT_FALSE(IsFileInPackFolder(L"C:\\L\\QivInsPackFileder\\x", L""));
}

}  // namespace
}  // namespace installer
