/*
 * Tests the FAT32 warning in three layers: the pure root extraction, the pure answer test, and
 * CheckFat32 run against FakeSystemAccess, whose recorded calls show which root was asked and that
 * a driveless path asks nothing.
 */
#include "installer/fat32_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/fake_system_access.h"

namespace installer {
namespace {

TEST(Fat32CheckTest, VolumeRoot) {
  struct Case {
    const wchar_t* path;
    const wchar_t* root;
  };
  const Case cases[] = {
      {L"D:\\Games\\Qiv", L"D:\\"},
      {L"d:\\", L"d:\\"},
      {L"E:", L"E:\\"},
      {L"C:relative", L"C:\\"},
      {L"\\\\server\\share\\Qiv", L""},
      {L"Games\\Qiv", L""},
      {L"1:\\Qiv", L""},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.root, VolumeRootOf(c.path)) << c.path;
}

// Only a successful answer of exactly "FAT32" warns.
TEST(Fat32CheckTest, Decision) {
  struct Case {
    bool query_succeeds;
    const wchar_t* file_system;
    bool warns;
  };
  const Case cases[] = {
      {true, L"FAT32", true},   {true, L"fat32", false},
      {true, L"NTFS", false},   {true, L"FAT", false},
      {true, L"exFAT", false},  {true, L"FAT32 ", false},
      {false, L"FAT32", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.query_succeeds << " " << std::wstring(c.file_system));
    EXPECT_EQ(c.warns, IsFat32Answer(c.query_succeeds, c.file_system));

    FakeSystemAccess system;
    system.volume_query_succeeds = c.query_succeeds;
    system.file_system = c.file_system;
    // Besides the result, exactly one call is expected, and it names the root "F:\" rather than
    // the full folder.
    EXPECT_EQ(c.warns, CheckFat32(system, L"F:\\Games\\Qiv"));
    EXPECT_EQ(std::vector<std::wstring>{L"VolumeFileSystemName:F:\\"},
              system.calls);
  }
}

TEST(Fat32CheckTest, PathWithoutDriveAsksNothing) {
  FakeSystemAccess system;
  // FAT32 is set so that any query would produce true; the empty calls list shows that the UNC
  // path stopped before asking.
  system.file_system = L"FAT32";
  EXPECT_FALSE(CheckFat32(system, L"\\\\server\\share\\Qiv"));
  EXPECT_TRUE(system.calls.empty());
}

}  // namespace
}  // namespace installer
