#include "installer/pack_folder_choice.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace installer {
namespace {

const wchar_t kLocal[] = L"C:\\L";

// What one fresh folder's creation meets.
enum Fresh {
  kMade,        // made by this process, nothing linked on its way
  kTaken,       // the name exists already
  kFailed,      // the folder cannot be made
  kMadeLinked,  // made, but its layout still passes a link
};

// Links are path prefixes: whatever lies at or below one passes a link.
class FakeAccess : public PackFolderAccess {
 public:
  explicit FakeAccess(std::vector<Fresh> outcomes)
      : outcomes_(std::move(outcomes)) {}

  bool PassesLink(const std::wstring& root, const std::wstring& path) override {
    EXPECT_EQ(kLocal, root);
    for (const std::wstring& link : links)
      if (path.compare(0, link.size(), link) == 0) return true;
    return false;
  }
  bool CreatePrivateFolder(const std::wstring& path) override {
    tried.push_back(path);
    const size_t at = tried.size() - 1;
    const Fresh outcome = at < outcomes_.size() ? outcomes_[at] : kFailed;
    if (outcome == kMadeLinked) links.insert(path + L"\\");
    return outcome == kMade || outcome == kMadeLinked;
  }
  uint64_t RandomBits() override { return 0xA0 + randoms++; }

  std::set<std::wstring> links;
  std::vector<std::wstring> tried;
  int randoms = 0;

 private:
  std::vector<Fresh> outcomes_;
};

TEST(PackFolderChoiceTest, FreshNames) {
  EXPECT_EQ(L"C:\\L\\QivInsFresh1700000000_0123456789abcdef",
            FreshPackFolderName(kLocal, 1700000000, 0x0123456789ABCDEFull));
  EXPECT_EQ(L"C:\\L\\QivInsFresh5_0000000000000000",
            FreshPackFolderName(kLocal, 5, 0));
  EXPECT_EQ(L"C:\\L\\QivInsFresh5_ffffffffffffffff",
            FreshPackFolderName(kLocal, 5, ~0ull));
}

// Which link, which fresh folders: the layout taken, or none at all. Once
// the pack folder passes a link, the original layout is never the answer.
TEST(PackFolderChoiceTest, Table) {
  const std::wstring pack = L"C:\\L\\QivInsPackFileder\\";
  const std::wstring apk = pack + L"apkpack\\";
  const struct Case {
    const char* name;
    const std::wstring* link;  // null: none
    std::vector<Fresh> fresh;
    int chosen;  // -1: original layout, -2: unusable, n: fresh attempt n
  } cases[] = {
      {"no link", nullptr, {kMade}, -1},
      {"pack folder linked", &pack, {kMade}, 0},
      {"apkpack linked", &apk, {kMade}, 0},
      {"taken then failed then made", &pack, {kTaken, kFailed, kMade}, 2},
      {"fresh linked then made", &pack, {kMadeLinked, kMade}, 1},
      {"made on the last try",
       &apk,
       {kTaken, kTaken, kTaken, kTaken, kMade},
       4},
      {"all taken", &pack, {kTaken, kTaken, kTaken, kTaken, kTaken}, -2},
      {"all failed", &apk, {kFailed, kFailed, kFailed, kFailed, kFailed}, -2},
      {"all fresh linked",
       &pack,
       {kMadeLinked, kMadeLinked, kMadeLinked, kMadeLinked, kMadeLinked},
       -2},
      {"mixed, a sixth never tried",
       &pack,
       {kTaken, kMadeLinked, kFailed, kMadeLinked, kTaken, kMade},
       -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAccess access(c.fresh);
    if (c.link != nullptr) access.links.insert(*c.link);
    const PackFolderChoice choice = ChoosePackFolder(&access, kLocal, 7, 8);
    const DownloadPaths original = MakeDownloadPaths(kLocal, 7, 8);
    if (c.chosen == -1) {
      EXPECT_TRUE(choice.usable);
      EXPECT_EQ(original.apk_folder, choice.paths.apk_folder);
      EXPECT_EQ(original.download_folder, choice.cleanup_folder);
      EXPECT_TRUE(access.tried.empty());
      continue;
    }
    // Every try has a name of its own, random bits included.
    const size_t tries =
        c.chosen >= 0 ? c.chosen + 1 : kFreshPackFolderAttempts;
    ASSERT_EQ(tries, access.tried.size());
    for (size_t i = 0; i < tries; ++i)
      EXPECT_EQ(FreshPackFolderName(kLocal, 7, 0xA0 + i), access.tried[i]);
    if (c.chosen == -2) {
      EXPECT_FALSE(choice.usable);
      EXPECT_TRUE(choice.paths.download_folder.empty());
      EXPECT_TRUE(choice.paths.install_pack_path.empty());
      EXPECT_TRUE(choice.paths.rc_pack_path.empty());
      EXPECT_TRUE(choice.paths.apk_folder.empty());
      EXPECT_TRUE(choice.cleanup_folder.empty());
      continue;
    }
    const std::wstring fresh = access.tried[c.chosen];
    EXPECT_TRUE(choice.usable);
    EXPECT_EQ(fresh, choice.cleanup_folder);
    const DownloadPaths moved = MoveDownloadFolder(original, fresh, 7, 8);
    EXPECT_EQ(moved.download_folder, choice.paths.download_folder);
    EXPECT_EQ(moved.install_pack_path, choice.paths.install_pack_path);
    EXPECT_EQ(moved.rc_pack_path, choice.paths.rc_pack_path);
    EXPECT_EQ(moved.apk_folder, choice.paths.apk_folder);
    EXPECT_EQ(original.manager_data_dir, choice.paths.manager_data_dir);
    EXPECT_FALSE(access.PassesLink(kLocal, choice.paths.apk_folder));
  }
}

}  // namespace
}  // namespace installer
