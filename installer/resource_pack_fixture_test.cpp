// The local product server's resource pack (testing/resource_pack.py), made
// fresh by the archive fixtures, taken through the installer's own steps:
// unpacked into a bin folder, its "conf.ini" read with the configuration
// reader, its preload list and settings decided. What the server serves is
// what the installer can use.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "installer/preload_list.h"
#include "installer/resource_pack_plan.h"
#include "installer/util/sha256.h"
#include "installer/util/zip_extractor.h"
#include "settings/config_file.h"
#include "testing/extract_test_util.h"

namespace installer {
namespace {

bool IsFile(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(ResourcePackFixtureTest, ServedPackUnpacksAndPlans) {
  ASSERT_FALSE(FixtureFolder().empty()) << "run through archive_fixtures.py";
  std::wstring install_dir = NewWorkFolder();
  std::wstring bin = install_dir + L"\\bin";
  ASSERT_TRUE(CreateDirectoryW(bin.c_str(), nullptr));
  ASSERT_TRUE(util::ExtractZipToFolder(Fixture(L"rcpack\\rc_game.zip"), bin,
                                       install_dir));
  ASSERT_TRUE(IsFile(bin + L"\\conf.ini"));
  CConfigFile* config = CConfigFile::Instance();
  ASSERT_TRUE(config->SetPath(bin + L"\\conf.ini"));

  const std::string base = "http://127.0.0.1:9090/files/";
  // The server names every package's digest, as signed answers require.
  PreloadList list = ReadPreloadList(ConfigFileValues(*config), base, true);
  ASSERT_TRUE(ShouldStartPreloads(list));
  ASSERT_EQ(2u, list.packages.size());
  for (size_t i = 0; i < list.packages.size(); ++i) {
    const PreloadPackage& package = list.packages[i];
    SCOPED_TRACE(package.name);
    PreloadDecision decision = DecidePreload(list, i);
    ASSERT_EQ(PreloadAction::kFetch, decision.action);
    // The url names the file the server serves below its packs folder,
    // and "size" is its size.
    ASSERT_EQ(0u, package.url.rfind(base, 0));
    std::wstring relative(package.url.begin() + base.size(), package.url.end());
    for (wchar_t& c : relative)
      if (c == L'/') c = L'\\';
    std::string served = ReadWholeFile(Fixture(L"rcpack\\" + relative));
    EXPECT_EQ(served.size(), decision.size);
    EXPECT_EQ(util::Sha256Hex(served), package.sha256);
    EXPECT_FALSE(package.name.empty());
  }
  EXPECT_NE(list.packages[0].name, list.packages[1].name);
  EXPECT_EQ(PreloadAction::kFinish, DecidePreload(list, 2).action);

  ResourcePackPlan plan = PlanResourcePack(
      ResourcePackState::kUnpacked,
      ReadResourcePackSettings(ConfigFileValues(*config)), install_dir, L"");
  EXPECT_TRUE(plan.copy_preloads);
  EXPECT_TRUE(plan.rc_shortcut_created);
  EXPECT_FALSE(plan.rc_need_multi);
  ASSERT_EQ(2u, plan.shortcut_kinds.size());
  EXPECT_EQ(L"Star Quest.lnk", plan.shortcut_name);
  EXPECT_EQ(L"-run:games/star_quest.rcc", plan.arguments);
  EXPECT_EQ(plan.arguments, plan.launch_params);
  // The icon and the launch target came out of the pack into bin.
  EXPECT_TRUE(IsFile(plan.shortcut_icon)) << plan.shortcut_icon;
  EXPECT_TRUE(IsFile(bin + L"\\games\\star_quest.rcc"));
}

}  // namespace
}  // namespace installer
