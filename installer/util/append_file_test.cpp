// The -log: file's open under wine: the refusals against real links (the
// Unix symbolic links of archive_fixtures.py --links, which wine shows as
// reparse points), a real hard link, devices and relative paths, and the
// hold that keeps the file where it is while it is open.
#include "installer/util/append_file.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "gtest/gtest.h"
#include "installer/util/file_util.h"
#include "installer/util/string_conv.h"
#include "testing/test_folder.h"

namespace util {
namespace {

constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TEST(AppendFileTest, DecisionTable) {
  const DWORD a = FILE_ATTRIBUTE_ARCHIVE;
  const struct {
    const char* name;
    AppendTargetFacts facts;
    AppendRefusal expected;
  } cases[] = {
      {"own plain file", {a, FILE_TYPE_DISK, 1, true}, AppendRefusal::kNone},
      {"read-only attribute is the open's business",
       {FILE_ATTRIBUTE_READONLY, FILE_TYPE_DISK, 1, true},
       AppendRefusal::kNone},
      // Windows shows a symbolic link to a file as one; wine does not, so
      // only this row sees it.
      {"link to a file",
       {a | FILE_ATTRIBUTE_REPARSE_POINT, FILE_TYPE_DISK, 1, true},
       AppendRefusal::kReparsePoint},
      {"link before everything else",
       {FILE_ATTRIBUTE_REPARSE_POINT, FILE_TYPE_DISK, 2, false},
       AppendRefusal::kReparsePoint},
      {"folder",
       {FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK, 1, true},
       AppendRefusal::kNotPlainFile},
      {"device", {a, FILE_TYPE_CHAR, 1, true}, AppendRefusal::kNotPlainFile},
      {"pipe", {a, FILE_TYPE_PIPE, 1, true}, AppendRefusal::kNotPlainFile},
      {"unknown",
       {a, FILE_TYPE_UNKNOWN, 1, true},
       AppendRefusal::kNotPlainFile},
      {"hard link", {a, FILE_TYPE_DISK, 2, true}, AppendRefusal::kHardLinked},
      {"no name at all",
       {a, FILE_TYPE_DISK, 0, true},
       AppendRefusal::kHardLinked},
      {"hard link of somebody else's",
       {a, FILE_TYPE_DISK, 3, false},
       AppendRefusal::kHardLinked},
      // The owner is what wine cannot show: it keeps no owner
      // (SetNamedSecurityInfoW succeeds, the owner read back is unchanged).
      {"somebody else's file",
       {a, FILE_TYPE_DISK, 1, false},
       AppendRefusal::kForeignOwner},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, DecideAppendTarget(c.facts)) << c.name;
}

TEST(AppendFileTest, AppendsOnlyAndHoldsTheFile) {
  TestFolder folder;
  const std::wstring path = folder.Child(L"run.log");
  ASSERT_TRUE(WriteTestFile(path, "earlier run\n"));
  {
    AppendFile file;
    DWORD error = 0;
    ASSERT_EQ(AppendRefusal::kNone, file.Open(path, &error)) << error;
    EXPECT_TRUE(file.Append("line 1\n"));
    EXPECT_TRUE(file.Append("line 2\n"));
    // Others may read it meanwhile; nobody may write, rename or delete it,
    // nor rename the folder it is in.
    base::ScopedKernelHandle reader(CreateFileW(path.c_str(), GENERIC_READ,
                                                kShareAll, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(reader.valid());
    base::ScopedKernelHandle writer(CreateFileW(path.c_str(), GENERIC_WRITE,
                                                kShareAll, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(writer.valid());
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_FALSE(MoveFileW(path.c_str(), folder.Child(L"moved.log").c_str()));
    // (That its held folders cannot be renamed holds on Windows only: wine
    // applies no sharing to folders.)
  }
  EXPECT_EQ("earlier run\nline 1\nline 2\n", ReadTestFile(path));
  // Closed, it is free again.
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST(AppendFileTest, MakesAMissingFileButNoFolder) {
  TestFolder folder;
  AppendFile file;
  ASSERT_EQ(AppendRefusal::kNone, file.Open(folder.Child(L"new.log"), nullptr));
  EXPECT_TRUE(file.Append("x"));
  EXPECT_TRUE(PathExists(folder.Child(L"new.log")));

  AppendFile missing;
  DWORD error = 0;
  EXPECT_EQ(AppendRefusal::kNoFolder,
            missing.Open(folder.Child(L"no\\such\\run.log"), &error));
  EXPECT_FALSE(missing.is_open());
  EXPECT_FALSE(PathExists(folder.Child(L"no")));
}

TEST(AppendFileTest, RefusedPaths) {
  TestFolder folder;
  const std::wstring sub = folder.Child(L"sub");
  ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
  const std::wstring target = folder.Child(L"victim.txt");
  ASSERT_TRUE(WriteTestFile(target, "not yours\n"));
  const std::wstring hard = folder.Child(L"hard.log");
  ASSERT_TRUE(CreateHardLinkW(hard.c_str(), target.c_str(), nullptr));
  const struct {
    const char* name;
    std::wstring path;
    AppendRefusal expected;
  } cases[] = {
      {"relative", L"run.log", AppendRefusal::kNotFullPath},
      {"relative to a drive's folder", L"C:run.log",
       AppendRefusal::kNotFullPath},
      {"rooted without a drive", L"\\run.log", AppendRefusal::kNotFullPath},
      {"device path", L"\\\\.\\NUL", AppendRefusal::kNotFullPath},
      {"long-path prefix", L"\\\\?\\" + folder.Child(L"x.log"),
       AppendRefusal::kNotFullPath},
      {"device name in a folder", folder.Child(L"CON"),
       AppendRefusal::kNotFullPath},
      {"a folder's name", sub + L"\\", AppendRefusal::kNotFullPath},
      {"a folder", sub, AppendRefusal::kCannotOpen},
      {"a file on the way", target + L"\\x.log", AppendRefusal::kNoFolder},
      {"hard link to another file", hard, AppendRefusal::kHardLinked},
  };
  for (const auto& c : cases) {
    AppendFile file;
    EXPECT_EQ(c.expected, file.Open(c.path, nullptr)) << c.name;
    EXPECT_FALSE(file.is_open()) << c.name;
  }
  EXPECT_EQ("not yours\n", ReadTestFile(target));
}

std::wstring Links() {
  const char* fixtures = std::getenv("QIV_ARCHIVE_FIXTURES");
  return fixtures == nullptr ? std::wstring()
                             : AnsiToWide(fixtures) + L"\\links";
}

// links/walk/inner and links/held/folderlink lead to links/victim.
TEST(AppendFileTest, NeverThroughALink) {
  const std::wstring links = Links();
  ASSERT_FALSE(links.empty()) << "run through archive_fixtures.py --links";
  const std::wstring cases[] = {
      links + L"\\walk\\inner\\keep.txt",
      links + L"\\walk\\inner\\new.log",
      links + L"\\held\\folderlink\\new.log",
      links + L"\\walk\\plain\\..\\inner\\new.log",
  };
  for (const std::wstring& path : cases) {
    AppendFile file;
    EXPECT_EQ(AppendRefusal::kLinkOnTheWay, file.Open(path, nullptr))
        << WideToUtf8(path);
  }
  EXPECT_EQ("not yours\n", ReadTestFile(links + L"\\victim\\keep.txt"));
  EXPECT_FALSE(PathExists(links + L"\\victim\\new.log"));
  // Beside the links, a plain folder is usable.
  AppendFile plain;
  EXPECT_EQ(AppendRefusal::kNone,
            plain.Open(links + L"\\walk\\plain\\new.log", nullptr));
}

}  // namespace
}  // namespace util
