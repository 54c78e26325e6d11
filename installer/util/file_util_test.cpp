#include "installer/util/file_util.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/scoped_handle.h"
#include "installer/util/glut_library.h"
#include "testing/test_folder.h"

namespace util {

namespace {

TEST(FileUtilTest, PathPieces) {
  const struct {
    const wchar_t* path;
    const wchar_t* name;
    const wchar_t* dir;
  } kCases[] = {
      {L"C:\\a\\b.txt", L"b.txt", L"C:\\a\\"},
      {L"C:/a/b.txt", L"b.txt", L"C:/a/"},
      {L"C:\\a/b", L"b", L"C:\\a/"},
      {L"b.txt", L"b.txt", L""},
      {L"C:\\a\\", L"", L"C:\\a\\"},
      {L"", L"", L""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.name, FileNameOf(c.path)) << c.path;
    EXPECT_EQ(c.dir, DirectoryOf(c.path)) << c.path;
  }
  std::wstring path = L"C:\\a";
  EXPECT_TRUE(AddTrailingBackslash(&path));
  EXPECT_EQ(L"C:\\a\\", path);
  EXPECT_TRUE(AddTrailingBackslash(&path));
  EXPECT_EQ(L"C:\\a\\", path);
  path.clear();
  EXPECT_TRUE(AddTrailingBackslash(&path));
  EXPECT_EQ(L"", path);
}

TEST(FileUtilTest, Separators) {
  for (wchar_t c : {L'\\', L'/'}) EXPECT_TRUE(IsPathSeparator(c)) << c;
  for (wchar_t c : {L':', L'.', L' ', L'a', L'\0', L'|'})
    EXPECT_FALSE(IsPathSeparator(c)) << c;
}

// Pure text: only a path made of separators alone keeps one, so a drive
// root loses its separator like any other folder.
TEST(FileUtilTest, WithoutTrailingSeparators) {
  const struct {
    const wchar_t* path;
    const wchar_t* trimmed;
  } kCases[] = {
      {L"C:\\a\\\\/", L"C:\\a"},
      {L"C:\\a", L"C:\\a"},
      {L"C:/a/", L"C:/a"},
      {L"a\\", L"a"},
      {L"C:\\", L"C:"},
      {L"C:", L"C:"},
      {L"\\\\server\\share\\", L"\\\\server\\share"},
      {L"\\\\server\\share", L"\\\\server\\share"},
      {L"\\", L"\\"},
      {L"/", L"/"},
      {L"\\\\", L"\\"},
      {L"/\\/", L"/"},
      {L"", L""},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(c.trimmed, WithoutTrailingSeparators(c.path)) << c.path;
}

TEST(FileUtilTest, ExistsAndIsFolder) {
  TestFolder folder;
  const std::wstring file = folder.Child(L"file.txt");
  ASSERT_TRUE(WriteTestFile(file, "x"));
  const struct {
    std::wstring path;
    bool exists;
    bool folder;
  } kCases[] = {
      {folder.path(), true, true},
      {folder.path() + L"\\", true, true},
      {folder.path() + L"/", true, true},
      {file, true, false},
      {folder.Child(L"missing"), false, false},
      {folder.Child(L"missing\\deeper"), false, false},
      {file + L"\\below", false, false},
      {L"C:\\", true, true},
      {L"C:", true, true},  // the current folder of drive C
      {L"", false, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.exists, PathExists(c.path)) << c.path;
    EXPECT_EQ(c.folder, IsExistingFolder(c.path)) << c.path;
  }
}

// A small tree, walked for real: every entry once, a folder just before
// what it holds, names, relative and full paths and sizes as listed, and a
// folder that the visitor refuses left out.
TEST(FileUtilTest, WalkFolderTreeVisitsEachEntryOnce) {
  TestFolder folder;
  const std::wstring root = folder.Child(L"tree");
  ASSERT_TRUE(CreateParentFolders((root + L"\\sub\\deep\\").c_str()));
  ASSERT_TRUE(CreateParentFolders((root + L"\\skipped\\inner\\").c_str()));
  ASSERT_TRUE(WriteTestFile(root + L"\\a.txt", "abc"));
  ASSERT_TRUE(WriteTestFile(root + L"\\sub\\b", "12345"));
  ASSERT_TRUE(WriteTestFile(root + L"\\sub\\deep\\c.bin", ""));
  ASSERT_TRUE(WriteTestFile(root + L"\\skipped\\hidden.txt", "h"));

  std::vector<std::wstring> order;
  std::vector<std::wstring> seen;
  const bool listed = WalkFolderTree(root, [&](const FolderTreeEntry& entry) {
    order.push_back(entry.relative);
    EXPECT_EQ(root + L"\\" + entry.relative, entry.path);
    EXPECT_EQ(entry.relative.substr(entry.relative.size() - entry.name.size()),
              entry.name);
    seen.push_back(entry.relative + (entry.is_folder ? L"\\ " : L" ") +
                   std::to_wstring(entry.size));
    return entry.name != L"skipped";
  });
  EXPECT_TRUE(listed);
  std::sort(seen.begin(), seen.end());
  const std::vector<std::wstring> expected = {
      L"a.txt 3",  L"skipped\\ 0",   L"sub\\ 0",
      L"sub\\b 5", L"sub\\deep\\ 0", L"sub\\deep\\c.bin 0"};
  EXPECT_EQ(expected, seen);
  auto at = [&order](const wchar_t* relative) {
    return std::find(order.begin(), order.end(), relative) - order.begin();
  };
  EXPECT_LT(at(L"sub"), at(L"sub\\b"));
  EXPECT_LT(at(L"sub"), at(L"sub\\deep"));
  EXPECT_LT(at(L"sub\\deep"), at(L"sub\\deep\\c.bin"));
}

// A folder that cannot be listed makes the answer false; the rest of the
// tree is walked all the same. A missing root, or a file, gives no entry.
TEST(FileUtilTest, WalkFolderTreeReportsWhatItCouldNotList) {
  TestFolder folder;
  const std::wstring root = folder.Child(L"tree");
  ASSERT_TRUE(CreateParentFolders((root + L"\\gone\\").c_str()));
  ASSERT_TRUE(CreateParentFolders((root + L"\\kept\\").c_str()));
  ASSERT_TRUE(WriteTestFile(root + L"\\kept\\k.txt", "k"));
  ASSERT_TRUE(WriteTestFile(root + L"\\top.txt", "t"));

  std::vector<std::wstring> seen;
  const bool listed =
      WalkFolderTree(root, [&seen](const FolderTreeEntry& entry) {
        seen.push_back(entry.relative);
        // Removed between its listing and the walk into it.
        if (entry.name == L"gone") {
          EXPECT_TRUE(RemoveDirectoryW(entry.path.c_str()));
        }
        return true;
      });
  EXPECT_FALSE(listed);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(
      (std::vector<std::wstring>{L"gone", L"kept", L"kept\\k.txt", L"top.txt"}),
      seen);

  int visits = 0;
  auto count = [&visits](const FolderTreeEntry&) { return ++visits > 0; };
  EXPECT_FALSE(WalkFolderTree(folder.Child(L"missing"), count));
  EXPECT_FALSE(WalkFolderTree(root + L"\\top.txt", count));
  EXPECT_EQ(0, visits);
  // An empty folder lists fine and holds nothing.
  ASSERT_TRUE(CreateDirectoryIfMissing(folder.Child(L"empty").c_str()));
  EXPECT_TRUE(WalkFolderTree(folder.Child(L"empty"), count));
  EXPECT_EQ(0, visits);
}

TEST(FileUtilTest, CreateDirectoryIfMissing) {
  TestFolder folder;
  EXPECT_FALSE(CreateDirectoryIfMissing(nullptr));
  EXPECT_FALSE(CreateDirectoryIfMissing(L""));
  EXPECT_TRUE(CreateDirectoryIfMissing(folder.Child(L"x").c_str()));
  EXPECT_TRUE(CreateDirectoryIfMissing(folder.Child(L"x").c_str()));
  EXPECT_FALSE(CreateDirectoryIfMissing(folder.Child(L"missing\\x").c_str()));
}

TEST(FileUtilTest, CreateParentFoldersOneVersusTwoLevels) {
  TestFolder folder;
  // Without a trailing separator the last level is a name, not a folder.
  EXPECT_TRUE(CreateParentFolders(folder.Child(L"one\\two").c_str()));
  EXPECT_TRUE(IsExistingFolder(folder.Child(L"one")));
  EXPECT_FALSE(PathExists(folder.Child(L"one\\two")));
  // With it, both levels exist.
  EXPECT_TRUE(CreateParentFolders(folder.Child(L"three\\four\\").c_str()));
  EXPECT_TRUE(IsExistingFolder(folder.Child(L"three\\four")));
  // Forward slashes separate too.
  EXPECT_TRUE(CreateParentFolders((folder.path() + L"/five/six/").c_str()));
  EXPECT_TRUE(IsExistingFolder(folder.Child(L"five\\six")));
  // A file path creates the file's folder.
  EXPECT_TRUE(CreateParentFolders(folder.Child(L"seven\\file.txt").c_str()));
  EXPECT_TRUE(IsExistingFolder(folder.Child(L"seven")));
}

TEST(FileUtilTest, CreateParentFoldersEdges) {
  EXPECT_FALSE(CreateParentFolders(nullptr));
  EXPECT_FALSE(CreateParentFolders(L""));
  EXPECT_FALSE(CreateParentFolders(L"no_separator"));
  EXPECT_TRUE(CreateParentFolders(L"C:\\"));
  std::wstring too_long = L"C:\\" + std::wstring(258, L'a');
  EXPECT_FALSE(CreateParentFolders(too_long.c_str()));
}

TEST(FileUtilTest, DeleteFileForceSimpleCases) {
  TestFolder folder;
  EXPECT_TRUE(DeleteFileForce(folder.Child(L"missing.txt")));
  EXPECT_TRUE(DeleteFileForce(folder.path()));  // a folder: nothing to do
  EXPECT_TRUE(IsExistingFolder(folder.path()));
  std::wstring file = folder.Child(L"read_only.txt");
  ASSERT_TRUE(WriteTestFile(file, "data"));
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(DeleteFileForce(file));
  EXPECT_FALSE(PathExists(file));
}

// The boot-time rename list that MoveFileExW(..., DELAY_UNTIL_REBOOT) fills.
const wchar_t kSessionManager[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kPendingRenames[] = L"PendingFileRenameOperations";

std::vector<wchar_t> ReadPendingRenames() {
  std::vector<wchar_t> data;
  base::ScopedRegKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ,
                    key.Receive()) != ERROR_SUCCESS)
    return data;
  DWORD size = 0;
  if (RegQueryValueExW(key.get(), kPendingRenames, nullptr, nullptr, nullptr,
                       &size) != ERROR_SUCCESS)
    return data;
  data.resize(size / sizeof(wchar_t) + 1);
  RegQueryValueExW(key.get(), kPendingRenames, nullptr, nullptr,
                   reinterpret_cast<BYTE*>(data.data()), &size);
  data.resize(size / sizeof(wchar_t));
  return data;
}

void RestorePendingRenames(const std::vector<wchar_t>& saved) {
  base::ScopedRegKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE,
                    key.Receive()) != ERROR_SUCCESS)
    return;
  if (saved.empty()) {
    RegDeleteValueW(key.get(), kPendingRenames);
  } else {
    RegSetValueExW(key.get(), kPendingRenames, 0, REG_MULTI_SZ,
                   reinterpret_cast<const BYTE*>(saved.data()),
                   static_cast<DWORD>(saved.size() * sizeof(wchar_t)));
  }
}

bool PendingRenamesMention(const std::vector<wchar_t>& data,
                           const std::wstring& path) {
  std::wstring text(data.begin(), data.end());
  return text.find(path) != std::wstring::npos;
}

// A loaded library (like a running program's image) refuses deletion but
// may be renamed, on Windows and under Wine alike. A data file mapping does
// not reproduce this under Wine, so the test loads a real library: the GLUT
// library this program carries.
TEST(FileUtilTest, DeleteFileForceMovesALoadedLibraryAsideAndSchedulesIt) {
  TestFolder folder;
  std::wstring file = folder.Child(L"in_use.dll");
  ASSERT_TRUE(WriteGlutLibrary(file));
  HMODULE library = LoadLibraryW(file.c_str());
  ASSERT_NE(nullptr, library);
  // The state under test: delete refused.
  ASSERT_FALSE(DeleteFileW(file.c_str()));

  const std::vector<wchar_t> saved = ReadPendingRenames();
  bool deleted = DeleteFileForce(file);
  const std::vector<wchar_t> after = ReadPendingRenames();
  RestorePendingRenames(saved);

  EXPECT_FALSE(deleted);
  EXPECT_FALSE(PathExists(file));
  EXPECT_TRUE(PathExists(file + L".tmp"));
  EXPECT_TRUE(PendingRenamesMention(after, FileNameOf(file) + L".tmp"));
  EXPECT_NE(nullptr,
            reinterpret_cast<void*>(GetProcAddress(library, "glutInit")));

  FreeLibrary(library);
  // Once released, the moved copy can go (the folder's clean-up needs that).
  EXPECT_TRUE(DeleteFileForce(file + L".tmp"));
}

TEST(FileUtilTest, ReplaceFileForce) {
  TestFolder folder;
  std::wstring source = folder.Child(L"source.txt");
  ASSERT_TRUE(WriteTestFile(source, "new"));
  // Missing source, or the same path in other letter case: nothing happens.
  EXPECT_FALSE(
      ReplaceFileForce(folder.Child(L"missing.txt"), folder.Child(L"t.txt")));
  EXPECT_FALSE(ReplaceFileForce(source, folder.Child(L"SOURCE.TXT")));
  EXPECT_EQ("new", ReadTestFile(source));
  // Target in folders that do not exist yet.
  std::wstring deep = folder.Child(L"a\\b\\target.txt");
  EXPECT_TRUE(ReplaceFileForce(source, deep));
  EXPECT_EQ("new", ReadTestFile(deep));
  // A read-only target is replaced.
  std::wstring old_target = folder.Child(L"old.txt");
  ASSERT_TRUE(WriteTestFile(old_target, "old"));
  SetFileAttributesW(old_target.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(ReplaceFileForce(source, old_target));
  EXPECT_EQ("new", ReadTestFile(old_target));
}

TEST(FileUtilTest, ReplaceFileForceReportsATargetItCannotMove) {
  TestFolder folder;
  std::wstring source = folder.Child(L"source.txt");
  std::wstring target = folder.Child(L"locked.txt");
  ASSERT_TRUE(WriteTestFile(source, "new"));
  ASSERT_TRUE(WriteTestFile(target, "old"));
  // Held open without delete sharing: neither deletable nor renamable.
  base::ScopedKernelHandle lock(
      CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(lock.valid());
  const std::vector<wchar_t> saved = ReadPendingRenames();
  bool replaced = ReplaceFileForce(source, target);
  RestorePendingRenames(saved);
  EXPECT_FALSE(replaced);
  lock.Close();
  EXPECT_EQ("old", ReadTestFile(target));
}

TEST(FileUtilTest, CopyFolderTree) {
  TestFolder folder;
  std::wstring source = folder.Child(L"src");
  ASSERT_TRUE(CreateParentFolders((source + L"\\sub\\deeper\\").c_str()));
  ASSERT_TRUE(CreateParentFolders((source + L"\\.git\\").c_str()));
  ASSERT_TRUE(WriteTestFile(source + L"\\top.txt", "top"));
  ASSERT_TRUE(WriteTestFile(source + L"\\sub\\mid.txt", "mid"));
  ASSERT_TRUE(WriteTestFile(source + L"\\sub\\deeper\\low.txt", "low"));
  ASSERT_TRUE(WriteTestFile(source + L"\\.git\\skip.txt", "skip"));

  // The target folder does not exist and is two levels deep.
  std::wstring target = folder.Child(L"out\\dst");
  EXPECT_TRUE(CopyFolderTree(source, target, false));
  EXPECT_EQ("top", ReadTestFile(target + L"\\top.txt"));
  EXPECT_EQ("mid", ReadTestFile(target + L"\\sub\\mid.txt"));
  EXPECT_EQ("low", ReadTestFile(target + L"\\sub\\deeper\\low.txt"));
  EXPECT_FALSE(PathExists(target + L"\\.git"));

  // Without overwrite an existing file is kept; with it, replaced.
  ASSERT_TRUE(WriteTestFile(source + L"\\top.txt", "top2"));
  EXPECT_TRUE(CopyFolderTree(source, target, false));
  EXPECT_EQ("top", ReadTestFile(target + L"\\top.txt"));
  EXPECT_TRUE(CopyFolderTree(source, target, true));
  EXPECT_EQ("top2", ReadTestFile(target + L"\\top.txt"));

  EXPECT_FALSE(
      CopyFolderTree(folder.Child(L"missing"), folder.Child(L"x"), true));
}

TEST(FileUtilTest, DeleteFolderTree) {
  TestFolder folder;
  std::wstring tree = folder.Child(L"tree");
  ASSERT_TRUE(CreateParentFolders((tree + L"\\a\\b\\").c_str()));
  ASSERT_TRUE(WriteTestFile(tree + L"\\a\\b\\f.txt", "f"));
  ASSERT_TRUE(WriteTestFile(tree + L"\\g.txt", "g"));
  EXPECT_TRUE(DeleteFolderTree(tree));
  EXPECT_FALSE(PathExists(tree));
  // A file under the folder's name goes too.
  std::wstring file = folder.Child(L"plain");
  ASSERT_TRUE(WriteTestFile(file, "x"));
  EXPECT_TRUE(DeleteFolderTree(file + L"\\"));
  EXPECT_TRUE(PathExists(file)) << "a trailing separator names a folder";
  EXPECT_TRUE(DeleteFolderTree(file));
  EXPECT_FALSE(PathExists(file));
  EXPECT_TRUE(DeleteFolderTree(L""));
}

}  // namespace

}  // namespace util
