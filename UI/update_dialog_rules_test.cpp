/*
 * Checks the dialog rules against the shared control list: each mode's full visible set, the ids
 * and modes that are never shown, the language-to-description mapping, and the backup command
 * line's quoting and length limit.
 */
#include "UI/update_dialog_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ui {
namespace {

// Probes only the ids in kUpdateDialogControls, so an id that a mode lists but the shared list
// lacks would be missed here.
std::set<std::wstring> VisibleSet(int mode) {
  std::set<std::wstring> visible;
  for (size_t i = 0; i < kUpdateDialogControlCount; ++i) {
    if (ControlVisibleInMode(mode, kUpdateDialogControls[i]))
      visible.insert(kUpdateDialogControls[i]);
  }
  return visible;
}

// The -1 and 4 cases check that modes outside the enum show nothing.
TEST(UpdateDialogRulesTest, EachModeShowsExactlyItsControls) {
  const struct {
    int mode;
    std::set<std::wstring> visible;
  } cases[] = {
      {ModeQuit,
       {L"id_btn_close", L"id_static_tip1", L"id_btn_ok", L"id_btn_cancal"}},
      {ModeNotice, {L"id_static_tip2", L"id_btn_quit"}},
      {ModeCancelDownload,
       {L"id_btn_close", L"id_static_tip3", L"id_static_tip4", L"id_btn_ok",
        L"id_btn_cancal"}},
      {ModeOldData,
       {L"id_btn_close", L"id_static_tip2", L"id_btn_backup", L"id_btn_yes",
        L"id_static_tip5", L"id_link_help"}},
      {-1, {}},
      {4, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.visible, VisibleSet(c.mode)) << c.mode;
}

TEST(UpdateDialogRulesTest, BackupLinkAndUnknownIdsAreNeverShown) {
  // Pins the list at 13 ids, so a control added without updating these tests fails here.
  EXPECT_EQ(13u, kUpdateDialogControlCount);
  for (int mode = ModeQuit; mode <= ModeOldData; ++mode) {
    EXPECT_FALSE(ControlVisibleInMode(mode, L"id_link_backup"));
    // Checks one trailing character past a listed id, and then the empty id, to confirm that
    // matching is exact rather than by prefix.
    EXPECT_FALSE(ControlVisibleInMode(mode, L"id_btn_quit_"));
    EXPECT_FALSE(ControlVisibleInMode(mode, L""));
  }
}

// Every index other than 0, negatives included, must map to the English description.
TEST(UpdateDialogRulesTest, DescriptionFollowsTheLanguageIndex) {
  const struct {
    int index;
    const wchar_t* name;
  } cases[] = {{0, L"UICANNOTDOWN"},    {1, L"ENGUICANNOTDOWN"},
               {2, L"ENGUICANNOTDOWN"}, {5, L"ENGUICANNOTDOWN"},
               {6, L"ENGUICANNOTDOWN"}, {-1, L"ENGUICANNOTDOWN"}};
  for (const auto& c : cases)
    EXPECT_STREQ(c.name, UpdateDialogDescription(c.index)) << c.index;
}

TEST(UpdateDialogRulesTest, BackupCommandLineIsQuotedAndFitsAPath) {
  // This folder is 233 characters; the cases add 3 or 4 more to land exactly on the 260 limit and
  // just past it.
  const std::wstring long_folder = L"C:\\" + std::wstring(230, L'a');
  const struct {
    std::wstring folder;
    std::wstring expected;
  } cases[] = {
      {L"C:\\Users\\Ann Lee\\AppData\\Roaming",
       L"\"C:\\Users\\Ann Lee\\AppData\\Roaming\\qiv\\bin\\Stagehand.exe\""},
      {L"C:\\Program Files", L"\"C:\\Program Files\\qiv\\bin\\Stagehand.exe\""},
      {L"", L""},
      // 236 + 22 characters of path + 2 quotes = 260: the most that fits
      // the 261-character buffer with its terminator.
      {long_folder + L"bbb",
       L"\"" + long_folder + L"bbb\\qiv\\bin\\Stagehand.exe\""},
      // One more would need 261: refused rather than cut.
      {long_folder + L"bbbb", L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, BackupToolCommandLine(c.folder)) << c.folder.size();
}

}  // namespace
}  // namespace ui
