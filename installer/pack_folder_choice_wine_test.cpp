// The pack folder's choice against real links: wine shows a program the
// Unix symbolic links that testing/archive_fixtures.py (--links) makes as
// reparse points, as Windows shows a junction. links\choice\pack has its
// pack folder linked to links\victim, links\choice\apk its apkpack.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "installer/pack_folder_choice.h"
#include "installer/util/file_util.h"
#include "installer/util/string_conv.h"
#include "testing/test_folder.h"

namespace installer {
namespace {

// The names in `folder`, "." and ".." left out.
std::set<std::wstring> Names(const std::wstring& folder) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.insert(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

// Real folders, and the same random bits every time: every try meets the
// name of the first.
class FixedRandomAccess : public RealPackFolderAccess {
 public:
  uint64_t RandomBits() override { return 42; }
};

class PackFolderChoiceWineTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* fixtures = std::getenv("QIV_ARCHIVE_FIXTURES");
    ASSERT_NE(nullptr, fixtures) << "run through archive_fixtures.py --links";
    links_ = util::AnsiToWide(fixtures) + L"\\links";
    ASSERT_TRUE(util::IsReparsePoint(links_ + L"\\choice\\pack\\"
                                              L"QivInsPackFileder"));
    ASSERT_EQ(std::set<std::wstring>{L"keep.txt"}, Names(Victim()));
  }
  std::wstring Victim() const { return links_ + L"\\victim"; }
  std::wstring links_;
};

TEST_F(PackFolderChoiceWineTest, NoLinkKeepsTheLayoutAndMakesNothing) {
  TestFolder local;
  RealPackFolderAccess access;
  const PackFolderChoice choice = ChoosePackFolder(&access, local.path(), 3, 4);
  ASSERT_TRUE(choice.usable);
  EXPECT_EQ(MakeDownloadPaths(local.path(), 3, 4).apk_folder,
            choice.paths.apk_folder);
  EXPECT_EQ(local.path() + L"\\QivInsPackFileder\\", choice.cleanup_folder);
  EXPECT_TRUE(Names(local.path()).empty());
}

// The packs go to a new folder, each run another one; written and cleaned
// up as the installer does, nothing of it reaches the link's target.
TEST_F(PackFolderChoiceWineTest, LinkedLayoutMovesToAFreshFolder) {
  for (const wchar_t* tree : {L"pack", L"apk"}) {
    SCOPED_TRACE(util::WideToAnsi(tree));
    const std::wstring local = links_ + L"\\choice\\" + tree;
    const std::set<std::wstring> before = Names(local);
    RealPackFolderAccess access;
    const PackFolderChoice first = ChoosePackFolder(&access, local, 3, 4);
    const PackFolderChoice second = ChoosePackFolder(&access, local, 3, 4);
    ASSERT_TRUE(first.usable);
    ASSERT_TRUE(second.usable);
    EXPECT_NE(first.cleanup_folder, second.cleanup_folder);
    for (const PackFolderChoice* choice : {&first, &second}) {
      const std::wstring prefix = local + L"\\QivInsFresh3_";
      EXPECT_EQ(0u, choice->cleanup_folder.compare(0, prefix.size(), prefix));
      EXPECT_TRUE(util::IsExistingFolder(choice->cleanup_folder));
      EXPECT_FALSE(util::IsReparsePoint(choice->cleanup_folder));
      EXPECT_FALSE(access.PassesLink(local, choice->paths.apk_folder));
      EXPECT_FALSE(access.PassesLink(local, choice->paths.install_pack_path));
      EXPECT_FALSE(access.PassesLink(local, choice->paths.rc_pack_path));
      ASSERT_TRUE(util::CreateParentFolders(choice->paths.apk_folder.c_str()));
      ASSERT_TRUE(WriteTestFile(choice->paths.install_pack_path, "pack"));
      ASSERT_TRUE(WriteTestFile(choice->paths.apk_folder + L"a.apk", "apk"));
      EXPECT_EQ(std::set<std::wstring>{L"keep.txt"}, Names(Victim()));
      DeletePackFiles(choice->paths.install_pack_path, choice->cleanup_folder);
      EXPECT_FALSE(util::PathExists(choice->cleanup_folder));
    }
    EXPECT_EQ(before, Names(local));
    EXPECT_EQ(std::set<std::wstring>{L"keep.txt"}, Names(Victim()));
  }
}

// Every fresh name taken: no layout, nothing made, and the folder that held
// the name is not taken over.
TEST_F(PackFolderChoiceWineTest, TakenFreshNamesLeaveNothingUsable) {
  const std::wstring local = links_ + L"\\choice\\pack";
  const std::wstring taken = FreshPackFolderName(local, 3, 42);
  ASSERT_TRUE(util::CreateDirectoryIfMissing(taken.c_str()));
  ASSERT_TRUE(WriteTestFile(taken + L"\\mine.txt", "mine"));
  const std::set<std::wstring> before = Names(local);
  FixedRandomAccess access;
  const PackFolderChoice choice = ChoosePackFolder(&access, local, 3, 4);
  EXPECT_FALSE(choice.usable);
  EXPECT_TRUE(choice.paths.download_folder.empty());
  EXPECT_TRUE(choice.cleanup_folder.empty());
  EXPECT_EQ(before, Names(local));
  EXPECT_EQ(std::set<std::wstring>{L"mine.txt"}, Names(taken));
  EXPECT_EQ(std::set<std::wstring>{L"keep.txt"}, Names(Victim()));
  util::DeleteFolderTree(taken);
}

}  // namespace
}  // namespace installer
