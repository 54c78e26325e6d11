/*
 * Tests CConfigFile against a real ini file in a temporary folder. It checks values by section and
 * key, the 260-byte cut, empty results for missing keys, sections and files, and the path length
 * limit. The singleton is shared, so each test sets its own path first.
 */
#include "settings/config_file.h"

#include <gtest/gtest.h>

#include "testing/test_folder.h"

namespace {

TEST(ConfigFileTest, ReadsValuesBySectionAndKey) {
  TestFolder folder;
  std::wstring path = folder.Child(L"conf.ini");
  std::string long_value(300, 'v');
  ASSERT_TRUE(WriteTestFile(path,
                            "[setting]\r\napkcount=2\r\nshortcutname=Game\r\n"
                            "[apk1]\r\nurl=http://127.0.0.1/a.apk\r\nlong=" +
                                long_value + "\r\n"));
  CConfigFile* config = CConfigFile::Instance();
  // Instance returns the same object each time until the exit callbacks destroy it.
  EXPECT_EQ(config, CConfigFile::Instance());
  ASSERT_TRUE(config->SetPath(path));
  EXPECT_EQ("2", config->Read("setting", "apkcount"));
  EXPECT_EQ("Game", config->Read("setting", "shortcutname"));
  EXPECT_EQ("http://127.0.0.1/a.apk", config->Read("apk1", "url"));
  // The 261-byte buffer holds 260 characters and a terminator, so a 300-character value comes back
  // cut to 260.
  EXPECT_EQ(long_value.substr(0, 260), config->Read("apk1", "long"));
  EXPECT_EQ("", config->Read("setting", "missing"));
  EXPECT_EQ("", config->Read("apk2", "url"));
  ASSERT_TRUE(config->SetPath(folder.Child(L"missing.ini")));
  EXPECT_EQ("", config->Read("setting", "apkcount"));
}

TEST(ConfigFileTest, PathLimit) {
  CConfigFile* config = CConfigFile::Instance();
  // An empty path is accepted, and Read then returns empty rather than asking Windows for a file.
  ASSERT_TRUE(config->SetPath(L""));
  EXPECT_EQ("", config->Read("setting", "apkcount"));     // before any path
  std::wstring fits = L"C:\\" + std::wstring(256, L'a');  // 259 characters
  EXPECT_TRUE(config->SetPath(fits));
  EXPECT_EQ(fits, config->path());
  // 260 characters reaches MAX_PATH and is refused; the 259-character path stays in place.
  EXPECT_FALSE(config->SetPath(fits + L"b"));  // 260: refused
  EXPECT_FALSE(config->SetPath(std::wstring(1000, L'x')));
  EXPECT_EQ(fits, config->path());
}

}  // namespace
