#include "installer/shortcut_maker.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <vector>

#include "base/scoped_com_initializer.h"

#include "installer/util/file_util.h"
#include "installer/util/string_conv.h"
#include "testing/install_steps_support.h"
#include "testing/test_folder.h"

namespace installer {
namespace {

using installer_test::LinkContents;
using installer_test::ListFolder;
using installer_test::ReadShellLink;

TEST(ShortcutPathTest, FolderOfTheKindAndName) {
  const ShortcutFolders folders{L"C:\\D", L"C:\\S\\Qiv", L"C:\\A\\TaskBar"};
  const struct {
    ShortcutFolders folders;
    ShortcutKind kind;
    const wchar_t* path;
  } kCases[] = {
      {folders, ShortcutKind::kDesktop, L"C:\\D\\Qiv.lnk"},
      {folders, ShortcutKind::kStartMenu, L"C:\\S\\Qiv\\Qiv.lnk"},
      {folders, ShortcutKind::kTaskbar, L"C:\\A\\TaskBar\\Qiv.lnk"},
      {ShortcutFolders{L"", L"C:\\S", L"C:\\A"}, ShortcutKind::kDesktop, L""},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(ShortcutPath(c.folders, c.kind, L"Qiv.lnk"), c.path);
}

// Shortcuts in the folders of a test folder, with a pin that records the
// link it was given and what that link held at that moment.
class ShortcutMakerTest : public testing::Test {
 protected:
  ShortcutMakerTest()
      : folders_{folder_.Child(L"Desktop"), folder_.Child(L"Start Menu\\Qiv"),
                 folder_.Child(L"TaskBar")},
        maker_([this] { return folders_; },
               [this](const std::wstring& link) {
                 pinned_.push_back(link);
                 pinned_contents_.push_back(ReadShellLink(link));
                 return true;
               }) {
    for (const std::wstring* f :
         {&folders_.desktop, &folders_.start_menu, &folders_.taskbar}) {
      std::wstring path = *f;
      util::AddTrailingBackslash(&path);
      util::CreateParentFolders(path.c_str());
    }
  }

  TestFolder folder_;
  ShortcutFolders folders_;
  ShortcutMaker maker_;
  std::vector<std::wstring> pinned_;
  std::vector<LinkContents> pinned_contents_;
  const std::wstring target_ = L"C:\\Program Files\\Qiv Tree\\bin\\Qiv.exe";
};

// Plain links resolve through IShellLinkW to their target, without
// arguments or icon of their own; made twice, one file per name remains.
TEST_F(ShortcutMakerTest, PlainLinksResolveToTheirTarget) {
  for (int run = 0; run < 2; ++run) {
    EXPECT_TRUE(
        maker_.CreateShortcut(target_, ShortcutKind::kDesktop, L"Qiv.lnk"));
    EXPECT_TRUE(maker_.CreateShortcut(target_, ShortcutKind::kStartMenu,
                                      L"泰维模拟器.lnk"));
  }
  EXPECT_EQ(ListFolder(folders_.desktop), L"Qiv.lnk");
  EXPECT_EQ(ListFolder(folders_.start_menu), L"泰维模拟器.lnk");
  for (const std::wstring& link : {folders_.desktop + L"\\Qiv.lnk",
                                   folders_.start_menu + L"\\泰维模拟器.lnk"}) {
    const LinkContents contents = ReadShellLink(link);
    ASSERT_TRUE(contents.read) << util::WideToUtf8(link);
    EXPECT_EQ(contents.target, target_);
    EXPECT_EQ(contents.arguments, L"");
    EXPECT_EQ(contents.icon, L"");
    // The link format keeps only normal, maximised and minimised windows;
    // SW_SHOW may come back as SW_SHOWNORMAL.
    EXPECT_TRUE(contents.show_command == SW_SHOW ||
                contents.show_command == SW_SHOWNORMAL)
        << contents.show_command;
  }
  EXPECT_TRUE(pinned_.empty());
}

// The resource pack's links carry arguments and an icon; there is no
// taskbar kind of them.
TEST_F(ShortcutMakerTest, LinksWithArgumentsAndIcon) {
  const std::wstring icon = L"C:\\Program Files\\Qiv Tree\\bin\\game one.ico";
  EXPECT_TRUE(maker_.CreateShortcutWithIcon(target_, icon, L"Game One.lnk",
                                            L"-run:com.example.game one",
                                            ShortcutKind::kDesktop));
  EXPECT_TRUE(maker_.CreateShortcutWithIcon(
      target_, icon, L"Game One.lnk", L"-run:", ShortcutKind::kStartMenu));
  EXPECT_FALSE(maker_.CreateShortcutWithIcon(target_, icon, L"Game One.lnk",
                                             L"-run:", ShortcutKind::kTaskbar));
  EXPECT_EQ(ListFolder(folders_.taskbar), L"");
  EXPECT_TRUE(pinned_.empty());

  const LinkContents desktop =
      ReadShellLink(folders_.desktop + L"\\Game One.lnk");
  ASSERT_TRUE(desktop.read);
  EXPECT_EQ(desktop.target, target_);
  EXPECT_EQ(desktop.arguments, L"-run:com.example.game one");
  EXPECT_EQ(desktop.icon, icon);
  EXPECT_EQ(desktop.icon_index, 0);
  const LinkContents menu =
      ReadShellLink(folders_.start_menu + L"\\Game One.lnk");
  ASSERT_TRUE(menu.read);
  EXPECT_EQ(menu.arguments, L"-run:");
  EXPECT_EQ(menu.icon, icon);
}

// The taskbar kind makes the link in the pinned-items folder and hands it
// to the pin.
TEST_F(ShortcutMakerTest, TaskbarLinkIsHandedToThePin) {
  EXPECT_TRUE(
      maker_.CreateShortcut(target_, ShortcutKind::kTaskbar, L"Qiv.lnk"));
  ASSERT_EQ(pinned_.size(), 1u);
  EXPECT_EQ(pinned_[0], folders_.taskbar + L"\\Qiv.lnk");
  EXPECT_TRUE(pinned_contents_[0].read);
  EXPECT_EQ(pinned_contents_[0].target, target_);
}

// A folder that cannot be resolved makes nothing (and never a link at the
// root of the current drive).
TEST_F(ShortcutMakerTest, UnknownFolderMakesNothing) {
  ShortcutMaker maker([] { return ShortcutFolders{}; },
                      [](const std::wstring&) { return true; });
  EXPECT_FALSE(
      maker.CreateShortcut(target_, ShortcutKind::kDesktop, L"Qiv.lnk"));
  EXPECT_FALSE(util::PathExists(L"\\Qiv.lnk"));
}

// The shell's own pin: the verb is handed to the shell and the link is
// deleted whatever the shell answers. Wine knows no "taskbarpin" verb: it
// answers SE_ERR_NOASSOC (31) and runs nothing; Windows 7 to 8.1 pin the
// link.
TEST_F(ShortcutMakerTest, ShellPinDeletesTheLink) {
  const std::wstring link = folders_.taskbar + L"\\Qiv.lnk";
  {
    base::ScopedComInitializer com(COINIT_APARTMENTTHREADED);
    ASSERT_EQ(SaveShellLink(link, ShellLinkSpec{target_, L"", L""}), S_OK);
  }
  ASSERT_TRUE(util::PathExists(link));
  const bool pinned = PinToTaskbar(link);
  EXPECT_FALSE(util::PathExists(link));
  if (installer_test::RunningUnderWine()) {
    EXPECT_FALSE(pinned);
  }
}

// The user's folders: the start-menu folder is made when missing; the
// taskbar folder lies in Roaming AppData.
TEST(ShortcutFoldersTest, UserFoldersAndStartMenuFolderMade) {
  const std::wstring name =
      L"\\qiv_test_menu_" + std::to_wstring(GetCurrentProcessId());
  const std::wstring start_menu =
      util::GetSpecialFolderPath(CSIDL_STARTMENU, false);
  ASSERT_FALSE(start_menu.empty());
  util::DeleteFolderTree(start_menu + name);
  const ShortcutFolders folders = ResolveShortcutFolders(name);
  EXPECT_EQ(folders.start_menu, start_menu + name);
  EXPECT_TRUE(util::PathExists(folders.start_menu));
  EXPECT_EQ(folders.desktop,
            util::GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY, false));
  EXPECT_FALSE(folders.desktop.empty());
  EXPECT_EQ(folders.taskbar, util::GetSpecialFolderPath(CSIDL_APPDATA, false) +
                                 L"\\Microsoft\\Internet Explorer\\Quick "
                                 L"Launch\\User Pinned\\TaskBar");
  util::DeleteFolderTree(folders.start_menu);
}

// All users' folders: the common desktop and Start Menu (the start-menu
// folder made there), and no taskbar folder: nobody's taskbar is pinned.
TEST(ShortcutFoldersTest, AllUsersFolders) {
  const std::wstring name =
      L"\\qiv_test_common_" + std::to_wstring(GetCurrentProcessId());
  const std::wstring start_menu =
      util::GetSpecialFolderPath(CSIDL_COMMON_STARTMENU, false);
  ASSERT_FALSE(start_menu.empty());
  const ShortcutFolders folders = ResolveShortcutFolders(name, true);
  EXPECT_EQ(folders.start_menu, start_menu + name);
  EXPECT_TRUE(util::PathExists(folders.start_menu));
  EXPECT_EQ(folders.desktop,
            util::GetSpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY, false));
  EXPECT_FALSE(folders.desktop.empty());
  EXPECT_NE(folders.desktop,
            util::GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY, false));
  EXPECT_TRUE(folders.taskbar.empty());
  util::DeleteFolderTree(folders.start_menu);
}

}  // namespace
}  // namespace installer
