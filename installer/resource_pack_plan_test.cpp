/*
 * Checks the resource-pack plan from its inputs to its outputs. A table of pack states and
 * "setting" values goes through PlanResourcePack, and each row's flags, shortcut kinds, name,
 * icon, arguments and launch parameters are compared. Further tests cover the refused flags and a
 * trailing backslash on the install folder. Another shows how the plan's two flags change the step
 * list that PlanFinishSteps returns. The last writes a conf.ini, points the CConfigFile instance
 * at it and reads it through ReadResourcePackSettings, so keys of another section and missing keys
 * are covered.
 */
#include "installer/resource_pack_plan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "installer/finish_plan.h"
#include "settings/config_file.h"
#include "testing/test_folder.h"

namespace installer {
namespace {

using State = ResourcePackState;

// Spells the plan's kinds one letter each, in their order: D for desktop, M for start menu, T for
// anything else. A plan with no kinds gives the empty string, so rows expect L"" there and never
// "-".
std::wstring Kinds(const ResourcePackPlan& plan) {
  std::wstring text;
  for (ShortcutKind kind : plan.shortcut_kinds)
    text += kind == ShortcutKind::kDesktop     ? L"D"
            : kind == ShortcutKind::kStartMenu ? L"M"
                                               : L"T";
  return text;
}

// One row: a pack's state and "setting" values -> the plan. "-" in the
// expectations means the field is empty. The install folder is
// C:\Games\Qiv; the launch parameters before the pack are in `before`.
struct PlanCase {
  const char* what;
  State state;
  ResourcePackSettings settings;
  // Launch parameters handed in before the pack; rows with a value show where "-run:" lands after
  // them and when they come back untouched.
  const wchar_t* before;
  // applied, copy, need multi, shortcut made
  bool applied, copy, multi, made;
  const wchar_t* kinds;
  const wchar_t* name;
  const wchar_t* icon;
  const wchar_t* arguments;
  const wchar_t* launch;
};
// Builds the settings positionally in the struct's field order so each row stays short; the
// strings are copied as raw bytes, so UTF-8 rows pass through as written.
ResourcePackSettings Settings(const char* apk_from_path,
                              const char* shortcut_name,
                              const char* rcc_path_name, const char* icon_name,
                              const char* need_multi) {
  return {apk_from_path, shortcut_name, rcc_path_name, icon_name, need_multi};
}
// Every key set and needmulti exactly "true"; the failed and no-config rows reuse it to show that
// set values count for nothing when the settings were not read.
const ResourcePackSettings kFull =
    Settings("preload", "Star Quest", "sq/main.rcc", "sq.ico", "true");
// needmulti spelled other than exactly "true" ("True", "1", a trailing blank) leaves the multi
// flag down. A shortcutname holding a path or a drive gives no kinds and no made flag. A refused
// launch target leaves the parameters as they were, so "-packageUrl:p" stays "-packageUrl:p".
const PlanCase kPlanCases[] = {
    {"every key", State::kUnpacked, kFull, L"", 1, 1, 1, 1, L"DM",
     L"Star Quest.lnk", L"C:\\Games\\Qiv\\bin\\sq.ico", L"-run:sq/main.rcc",
     L"-run:sq/main.rcc"},
    {"only shortcutname", State::kUnpacked, Settings("", "Game", "", "", ""),
     L"", 1, 0, 0, 1, L"DM", L"Game.lnk", L"-", L"-run:", L"-run:"},
    {"UTF-8 names",
     State::kUnpacked,
     {"x", "\xE6\x98\x9F\xE9\x99\x85", "\xE5\x9B\xBE.rcc", "\xE5\x9B\xBE.ico",
      "true"},
     L"",
     1,
     1,
     1,
     1,
     L"DM",
     L"\u661F\u9645.lnk",
     L"C:\\Games\\Qiv\\bin\\\u56FE.ico",
     L"-run:\u56FE.rcc",
     L"-run:\u56FE.rcc"},
    {"needmulti True", State::kUnpacked, Settings("", "G", "r", "", "True"),
     L"", 1, 0, 0, 1, L"DM", L"G.lnk", L"-", L"-run:r", L"-run:r"},
    {"needmulti 1", State::kUnpacked, Settings("", "G", "r", "", "1"), L"", 1,
     0, 0, 1, L"DM", L"G.lnk", L"-", L"-run:r", L"-run:r"},
    {"needmulti with a space", State::kUnpacked,
     Settings("", "G", "r", "", "true "), L"", 1, 0, 0, 1, L"DM", L"G.lnk",
     L"-", L"-run:r", L"-run:r"},
    {"after the game center's parameters", State::kUnpacked,
     Settings("", "G", "r", "", ""), L"-activityName:a -packageUrl:p", 1, 0, 0,
     1, L"DM", L"G.lnk", L"-", L"-run:r",
     L"-activityName:a -packageUrl:p -run:r"},
    {"after parameters ending in a space", State::kUnpacked,
     Settings("", "G", "r", "", ""), L"-activityName:a ", 1, 0, 0, 1, L"DM",
     L"G.lnk", L"-", L"-run:r", L"-activityName:a -run:r"},
    {"no shortcutname: no nameless link", State::kUnpacked,
     Settings("x", "", "r", "i.ico", "true"), L"", 1, 1, 1, 0, L"", L"-",
     L"C:\\Games\\Qiv\\bin\\i.ico", L"-run:r", L"-run:r"},
    {"a shortcutname that is a path", State::kUnpacked,
     Settings("", "..\\..\\Startup\\G", "r", "", ""), L"", 1, 0, 0, 0, L"",
     L"-", L"-", L"-run:r", L"-run:r"},
    {"a shortcutname with a drive", State::kUnpacked,
     Settings("", "C:Game", "r", "", ""), L"", 1, 0, 0, 0, L"", L"-", L"-",
     L"-run:r", L"-run:r"},
    // The launch target is one argument: quoted when it holds a blank,
    // absent (no "-run:" at all) when it would add a switch of its own,
    // end its quotes or carry a control character.
    {"a launch target with a blank", State::kUnpacked,
     Settings("", "G", "games/star quest.rcc", "", ""), L"-packageUrl:p", 1, 0,
     0, 1, L"DM", L"G.lnk", L"-", L"\"-run:games/star quest.rcc\"",
     L"-packageUrl:p \"-run:games/star quest.rcc\""},
    {"a launch target with a switch", State::kUnpacked,
     Settings("", "G", "x -installApkUrl:http://e/a.apk", "", ""),
     L"-packageUrl:p", 1, 0, 0, 1, L"DM", L"G.lnk", L"-", L"-",
     L"-packageUrl:p"},
    {"a launch target ending the quotes", State::kUnpacked,
     Settings("", "G", "x\" -fileurl:y", "", ""), L"", 1, 0, 0, 1, L"DM",
     L"G.lnk", L"-", L"-", L"-"},
    {"a launch target with a line break", State::kUnpacked,
     Settings("", "G", "x\ny", "", ""), L"", 1, 0, 0, 1, L"DM", L"G.lnk", L"-",
     L"-", L"-"},
    // The icon is a file of the bin folder and nothing else.
    {"an icon name that climbs out", State::kUnpacked,
     Settings("", "G", "r", "..\\..\\..\\Windows\\x.ico", ""), L"", 1, 0, 0, 1,
     L"DM", L"G.lnk", L"-", L"-run:r", L"-run:r"},
    {"an icon name with a drive", State::kUnpacked,
     Settings("", "G", "r", "C:\\x.ico", ""), L"", 1, 0, 0, 1, L"DM", L"G.lnk",
     L"-", L"-run:r", L"-run:r"},
    {"failed unpacking", State::kUnpackFailed, kFull, L"-packageUrl:p", 0, 0, 0,
     0, L"", L"-", L"-", L"-", L"-packageUrl:p"},
    {"no conf.ini", State::kNoConfig, kFull, L"", 0, 0, 0, 0, L"", L"-", L"-",
     L"-", L"-"},
};

// Turns the "-" marker into the empty string and returns any other expectation as written, so
// "-run:" stays "-run:".
std::wstring Or(const wchar_t* expected) {
  return std::wstring(expected) == L"-" ? L"" : expected;
}

TEST(ResourcePackPlanTest, Table) {
  for (const PlanCase& c : kPlanCases) {
    // Names the failing row in the message, since all rows run inside one test.
    SCOPED_TRACE(c.what);
    ResourcePackPlan plan =
        PlanResourcePack(c.state, c.settings, L"C:\\Games\\Qiv", c.before);
    EXPECT_EQ(c.applied, plan.applied);
    EXPECT_EQ(c.copy, plan.copy_preloads);
    EXPECT_EQ(c.multi, plan.rc_need_multi);
    EXPECT_EQ(c.made, plan.rc_shortcut_created);
    EXPECT_EQ(c.kinds, Kinds(plan));
    EXPECT_EQ(Or(c.name), plan.shortcut_name);
    EXPECT_EQ(Or(c.icon), plan.shortcut_icon);
    EXPECT_EQ(Or(c.arguments), plan.arguments);
    EXPECT_EQ(Or(c.launch), plan.launch_params);
    // Checked the same for every row: the downloaded folder is deleted in every state, and the
    // preload folder is built from the install folder even when nothing is applied. Only the
    // target depends on applied.
    EXPECT_TRUE(plan.delete_apk_folder);
    EXPECT_EQ(L"C:\\Games\\Qiv\\bin\\preload", plan.preload_folder);
    EXPECT_EQ(c.applied ? L"C:\\Games\\Qiv\\bin\\Qiv.exe" : L"",
              plan.shortcut_target);
  }
}

// What the controller logs: a value that was set but not used.
TEST(ResourcePackPlanTest, RefusedValuesAreFlagged) {
  // "a -run:b" carries a second switch and "sub\\i.ico" is no plain file name, so both values are
  // set but refused.
  ResourcePackPlan plan = PlanResourcePack(
      State::kUnpacked, Settings("", "G", "a -run:b", "sub\\i.ico", ""),
      L"C:\\Games\\Qiv", L"");
  EXPECT_TRUE(plan.launch_target_refused);
  EXPECT_TRUE(plan.icon_refused);
  plan = PlanResourcePack(State::kUnpacked, kFull, L"C:\\Games\\Qiv", L"");
  EXPECT_FALSE(plan.launch_target_refused);
  EXPECT_FALSE(plan.icon_refused);
  // Empty rccpathname and iconame were never set, so neither counts as refused even though no icon
  // is used.
  plan = PlanResourcePack(State::kUnpacked, Settings("", "G", "", "", ""),
                          L"C:\\Games\\Qiv", L"");
  EXPECT_FALSE(plan.launch_target_refused);
  EXPECT_FALSE(plan.icon_refused);
}

TEST(ResourcePackPlanTest, TrailingBackslashOfTheInstallFolder) {
  // Each of the three paths keeps a single backslash before "bin", so "D:\\Qiv\\" gives
  // "D:\\Qiv\\bin\\...".
  ResourcePackPlan plan =
      PlanResourcePack(State::kUnpacked, kFull, L"D:\\Qiv\\", L"");
  EXPECT_EQ(L"D:\\Qiv\\bin\\Qiv.exe", plan.shortcut_target);
  EXPECT_EQ(L"D:\\Qiv\\bin\\sq.ico", plan.shortcut_icon);
  EXPECT_EQ(L"D:\\Qiv\\bin\\preload", plan.preload_folder);
}

// The plan's flags are what the finishing steps read: a pack that made its
// links replaces the emulator's own desktop and start-menu shortcuts, a
// failed one leaves them.
TEST(ResourcePackPlanTest, FlagsDecideTheStandardShortcuts) {
  const struct {
    State state;
    const char* need_multi;
    // Step names as InstallStepName spells them, joined by single spaces.
    const char* steps;
  } cases[] = {
      {State::kUnpacked, "true",
       "Reg LogPath LogMulti DeskMgr NoRun MenuUnl End Done Acl Audio Fw"},
      {State::kUnpacked, "", "Reg LogPath NoRun MenuUnl End Done Acl Audio Fw"},
      {State::kUnpackFailed, "true",
       "Reg LogPath DeskQiv DeskMgr NoRun Pin MenuQiv MenuUnl End Done Acl "
       "Audio Fw"},
  };
  for (const auto& c : cases) {
    ResourcePackSettings settings = kFull;
    settings.need_multi = c.need_multi;
    ResourcePackPlan plan = PlanResourcePack(c.state, settings, L"C:\\Q", L"");
    FinishOptions options;
    // Desktop shortcut and taskbar are both on. The failed row shows DeskQiv, Pin and MenuQiv,
    // which both unpacked rows lack, while LogMulti is present only in the unpacked row with
    // needmulti "true".
    options.desktop_shortcut = true;
    options.taskbar = TaskbarOption::kChecked;
    options.rc_shortcut_created = plan.rc_shortcut_created;
    options.rc_need_multi = plan.rc_need_multi;
    options.os_version_code = 9;
    std::string steps;
    for (InstallStep step : PlanFinishSteps(options))
      steps += (steps.empty() ? "" : " ") + std::string(InstallStepName(step));
    EXPECT_EQ(c.steps, steps);
  }
}

TEST(ResourcePackPlanTest, ReadsTheSettingSection) {
  TestFolder folder;
  std::wstring path = folder.Child(L"conf.ini");
  // apkcount is a key the settings do not read, and the [other] section's shortcutname=wrong must
  // not replace the "setting" one.
  ASSERT_TRUE(WriteTestFile(
      path,
      "[setting]\r\napkfrompath=preload\r\nshortcutname=Star Quest\r\n"
      "rccpathname=sq/main.rcc\r\niconame=sq.ico\r\nneedmulti=true\r\n"
      "apkcount=2\r\n[other]\r\nshortcutname=wrong\r\n"));
  // The one shared CConfigFile is pointed at the test file.
  CConfigFile* config = CConfigFile::Instance();
  ASSERT_TRUE(config->SetPath(path));
  ResourcePackSettings read =
      ReadResourcePackSettings(ConfigFileValues(*config));
  EXPECT_EQ("preload", read.apk_from_path);
  EXPECT_EQ("Star Quest", read.shortcut_name);
  EXPECT_EQ("sq/main.rcc", read.rcc_path_name);
  EXPECT_EQ("sq.ico", read.icon_name);
  EXPECT_EQ("true", read.need_multi);

  // The file is rewritten at the same path without another SetPath. The test expects the second
  // read to see only the new contents, with the removed keys reading as empty.
  ASSERT_TRUE(WriteTestFile(path, "[setting]\r\nshortcutname=Game\r\n"));
  read = ReadResourcePackSettings(ConfigFileValues(*config));
  EXPECT_EQ("", read.apk_from_path);
  EXPECT_EQ("Game", read.shortcut_name);
  EXPECT_EQ("", read.rcc_path_name);
  EXPECT_EQ("", read.icon_name);
  EXPECT_EQ("", read.need_multi);
}

}  // namespace
}  // namespace installer
