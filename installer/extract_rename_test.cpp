#include "installer/extract_rename.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/scoped_handle.h"
#include "installer/util/file_util.h"
#include "testing/extract_test_util.h"

namespace installer {

namespace {

std::string Narrow(const std::wstring& text) {
  return std::string(text.begin(), text.end());
}

TEST(RenameOpenFileTest, NtPathTable) {
  const struct {
    const wchar_t* full;
    const wchar_t* nt;
  } cases[] = {
      {L"C:\\Qiv\\bin\\a.dll", L"\\??\\C:\\Qiv\\bin\\a.dll"},
      {L"z:\\a", L"\\??\\z:\\a"},
      {L"\\\\server\\share\\Qiv\\a.dll",
       L"\\??\\UNC\\server\\share\\Qiv\\a.dll"},
      {L"\\\\?\\C:\\Qiv\\a.dll", L"\\??\\C:\\Qiv\\a.dll"},
      {L"\\\\.\\C:\\Qiv\\a.dll", L""},  // device path
      {L"\\\\\\a", L""},
      {L"\\\\?\\", L""},
      {L"C:a.dll", L""},  // relative to the drive's folder
      {L"Qiv\\a.dll", L""},
      {L"\\Qiv\\a.dll", L""},
      {L"1:\\a", L""},
      {L"", L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.nt, NtPathForRename(c.full)) << Narrow(c.full);
}

class RenameOpenFileFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(FixtureFolder().empty())
        << "run through testing/archive_fixtures.py (QIV_ARCHIVE_FIXTURES)";
    folder_ = NewWorkFolder();
  }

  // A new file with `content`, open for writing and renaming.
  static base::ScopedKernelHandle NewFile(const std::wstring& path,
                                          const std::string& content) {
    base::ScopedKernelHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file.valid())
      WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()),
                &written, nullptr);
    return file;
  }

  std::wstring folder_;
};

// Renamed through the handle onto a new name and over an earlier file; the
// handle stays usable until it is closed.
TEST_F(RenameOpenFileFileTest, RenamesAndReplaces) {
  const std::wstring part = folder_ + L"\\part.bin";
  const std::wstring target = folder_ + L"\\\u540d\u5b57.bin";
  base::ScopedKernelHandle file = NewFile(part, "first");
  ASSERT_TRUE(file.valid());
  EXPECT_TRUE(RenameOpenFile(file.get(), target));
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file.get(), "+", 1, &written, nullptr));
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(util::PathExists(part));
  EXPECT_EQ("first+", ReadWholeFile(target));

  file = NewFile(part, "second");
  ASSERT_TRUE(file.valid());
  EXPECT_TRUE(RenameOpenFile(file.get(), target));
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(util::PathExists(part));
  EXPECT_EQ("second", ReadWholeFile(target));
}

// A target in use and a path without an NT form are refused: the file keeps
// its name and the target its content (the extractor then falls back to
// MoveFileExW). (A read-only target is refused by Windows but replaced by
// Wine, so either way the extractor ends with the new file in place.)
TEST_F(RenameOpenFileFileTest, RefusedTargetsStayAsTheyAre) {
  const std::wstring part = folder_ + L"\\part.bin";
  const std::wstring in_use = folder_ + L"\\busy.bin";
  ASSERT_TRUE(WriteWholeFile(in_use, "in use"));
  base::ScopedKernelHandle busy(CreateFileW(
      in_use.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(busy.valid());

  base::ScopedKernelHandle file = NewFile(part, "new");
  ASSERT_TRUE(file.valid());
  EXPECT_FALSE(RenameOpenFile(file.get(), in_use));
  EXPECT_FALSE(RenameOpenFile(file.get(), L"relative.bin"));
  file.Close();
  busy.Close();
  EXPECT_EQ("new", ReadWholeFile(part));
  EXPECT_EQ("in use", ReadWholeFile(in_use));
}

}  // namespace

}  // namespace installer
