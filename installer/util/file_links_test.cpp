// The link rules of the file helpers against real reparse points: wine
// shows a program the Unix symbolic links that testing/archive_fixtures.py
// (--links) makes as folders with FILE_ATTRIBUTE_REPARSE_POINT, as Windows
// shows a junction. The installer runs elevated in folders a normal
// process controls; a link there must never carry its work elsewhere.
#include <windows.h>

#include <cstdlib>
#include <set>
#include <string>

#include "gtest/gtest.h"
#include "installer/util/file_util.h"
#include "installer/util/path_confinement.h"
#include "installer/util/string_conv.h"
#include "testing/test_folder.h"

namespace util {
namespace {

std::wstring Links() {
  const char* fixtures = std::getenv("QIV_ARCHIVE_FIXTURES");
  return fixtures == nullptr ? std::wstring()
                             : AnsiToWide(fixtures) + L"\\links";
}

class FileLinksTest : public testing::Test {
 protected:
  void SetUp() override {
    links_ = Links();
    ASSERT_FALSE(links_.empty()) << "run through archive_fixtures.py --links";
    ASSERT_TRUE(IsExistingFolder(links_ + L"\\victim"));
  }
  std::wstring links_;
};

TEST_F(FileLinksTest, ReparsePointsAreSeen) {
  EXPECT_TRUE(IsReparsePoint(links_ + L"\\walk\\inner"));
  EXPECT_FALSE(IsReparsePoint(links_ + L"\\walk\\plain"));
  EXPECT_FALSE(IsReparsePoint(links_ + L"\\walk\\file.txt"));
  EXPECT_FALSE(IsReparsePoint(links_ + L"\\victim"));
  EXPECT_FALSE(IsReparsePoint(links_ + L"\\missing"));
}

// Every component below the root is looked at, the root itself is not.
TEST_F(FileLinksTest, LinkBelowTheRootTable) {
  const std::wstring walk = FullPathOf(links_ + L"\\walk");
  const struct {
    const wchar_t* path;  // below links\walk
    bool link;
  } cases[] = {
      {L"", false},
      {L"\\plain", false},
      {L"\\plain\\a.txt", false},
      {L"\\plain\\new\\deeper", false},  // missing: no link yet
      {L"\\inner", true},
      {L"\\inner\\keep.txt", true},
      {L"\\inner\\new\\deeper", true},
      {L"\\plain\\..\\inner\\x", true},  // judged where it really leads
      {L"\\..\\victim", true},           // outside the root
  };
  for (const auto& c : cases) {
    const std::wstring path = FullPathOf(walk + c.path);
    EXPECT_EQ(c.link, HasLinkBelow(walk, path)) << WideToUtf8(path);
  }
  // The root itself may be whatever the system made it.
  EXPECT_FALSE(HasLinkBelow(FullPathOf(links_ + L"\\walk\\inner"),
                            FullPathOf(links_ + L"\\walk\\inner\\x")));
}

TEST_F(FileLinksTest, WalkDoesNotGoThroughALink) {
  std::set<std::wstring> seen, links;
  EXPECT_TRUE(WalkFolderTree(links_ + L"\\walk", [&](const FolderTreeEntry& e) {
    seen.insert(e.relative);
    if (e.is_link) links.insert(e.relative);
    return true;
  }));
  EXPECT_EQ((std::set<std::wstring>{L"file.txt", L"inner", L"plain",
                                    L"plain\\a.txt"}),
            seen);
  EXPECT_EQ(std::set<std::wstring>{L"inner"}, links);
}

TEST_F(FileLinksTest, CopyLeavesLinksOut) {
  TestFolder target;
  EXPECT_TRUE(CopyFolderTree(links_ + L"\\walk", target.path(), true));
  EXPECT_TRUE(PathExists(target.Child(L"plain\\a.txt")));
  EXPECT_FALSE(PathExists(target.Child(L"inner")));
  EXPECT_FALSE(PathExists(target.Child(L"inner\\keep.txt")));
}

// Deleting a tree that holds a link deletes the link at most (wine cannot
// remove a Unix link through RemoveDirectoryW, Windows can), never what it
// points at.
TEST_F(FileLinksTest, DeleteRemovesTheLinkNotItsTarget) {
  const std::wstring tree = links_ + L"\\delete";
  EXPECT_TRUE(DeleteFolderTree(tree));
  EXPECT_EQ("not yours\n", ReadTestFile(links_ + L"\\victim\\keep.txt"));
  EXPECT_FALSE(PathExists(tree + L"\\plain\\a.txt"));
  EXPECT_FALSE(PathExists(tree + L"\\file.txt"));
}

// The tree's root itself a link: the link goes at most.
TEST_F(FileLinksTest, DeleteOfALinkedRootLeavesTheTarget) {
  EXPECT_TRUE(DeleteFolderTree(links_ + L"\\walk\\inner"));
  EXPECT_TRUE(PathExists(links_ + L"\\victim\\keep.txt"));
}

}  // namespace
}  // namespace util
