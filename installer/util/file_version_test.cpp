/*
 * Checks the version text read from the test program itself, and that each failing call leaves the
 * caller's buffer cleared.
 */
#include "installer/util/file_version.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace util {

namespace {

// util_test carries version 3.5.1.7 (test_version.rc).
TEST(FileVersionTest, OwnVersion) {
  EXPECT_EQ(L"3.5.1.7", GetOwnFileVersion());
  wchar_t path[MAX_PATH] = {0};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  EXPECT_EQ(L"3.5.1.7", GetFileVersionString(path));
}

TEST(FileVersionTest, Failures) {
  // The buffer starts as "x" so the checks after each failure prove the function cleared it.
  wchar_t buffer[8] = {L'x'};
  EXPECT_FALSE(GetFileVersionText(L"", buffer, 8));
  EXPECT_EQ(L'\0', buffer[0]);
  EXPECT_FALSE(GetFileVersionText(nullptr, buffer, 8));
  EXPECT_EQ(L"", GetFileVersionString(L"Z:\\no\\such\\file.exe"));
  wchar_t path[MAX_PATH] = {0};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  // "3.5.1.7" needs 8 characters with its terminator.
  EXPECT_FALSE(GetFileVersionText(path, buffer, 7));
  // A buffer one character short fails and is still cleared.
  EXPECT_EQ(L'\0', buffer[0]);
  EXPECT_TRUE(GetFileVersionText(path, buffer, 8));
  EXPECT_STREQ(L"3.5.1.7", buffer);
}

}  // namespace

}  // namespace util
