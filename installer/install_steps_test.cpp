/*
 * Exercises InstallStepRunner end to end: each test fills a FinishOptions, RunPlan turns it into
 * PlanFinishSteps and runs every step except kEnterCompleteStage through a runner built on the
 * fixture's context. The test then reads back the real registry values, the shortcut files in the
 * test folders, the targets caught by the ShortcutMaker pin callback, the firewall rules held in
 * memory and the audio component's registration record. SetUp and TearDown both call Clean, so
 * registry entries left by an earlier or failed run cannot decide a result.
 */
#include "installer/install_steps.h"

#include <gtest/gtest.h>

#include <vector>

#include "installer/firewall_rules.h"
#include "installer/shortcut_maker.h"
#include "installer/util/file_util.h"
#include "installer/util/registry_util.h"
#include "installer/util/security_util.h"
#include "installer/util/string_conv.h"
#include "testing/install_steps_support.h"
#include "testing/test_folder.h"

namespace installer {
namespace {

using installer_test::DeleteRegistryTree;
using installer_test::DeleteRegistryValue;
using installer_test::ListFolder;
using installer_test::ReadRegistryText;
using installer_test::ReadShellLink;

// Holds rules in insertion order, so a test can check both how many Add calls came and, by index,
// the program each one named.
class RecordingFirewall : public FirewallRules {
 public:
  std::vector<std::pair<std::wstring, std::wstring>> rules;
  // Always reports the firewall as enabled and the read as successful.
  bool ReadEnabled(bool* enabled) override {
    *enabled = true;
    return true;
  }
  bool Contains(const std::wstring& name) override {
    for (const auto& rule : rules)
      if (rule.first == name) return true;
    return false;
  }
  // Erases only the first rule with this name and reports whether one was found.
  bool Remove(const std::wstring& name) override {
    for (auto it = rules.begin(); it != rules.end(); ++it) {
      if (it->first == name) {
        rules.erase(it);
        return true;
      }
    }
    return false;
  }
  // Appends without looking for an existing name, so rules.size() counts every Add call.
  bool Add(const std::wstring& name, const std::wstring& program) override {
    rules.emplace_back(name, program);
    return true;
  }
};

// A whole finishing plan against a test install tree (the audio component
// stand-in in its bin folder), shortcut folders of the test and a
// recording firewall; registry entries and autostart for real.
class InstallStepRunnerTest : public testing::Test {
 protected:
  // Members are built in declaration order, so folder_ exists before folders_ takes its children.
  // The pin callback records the link's target and then deletes the link, which is why the taskbar
  // folder lists empty after a pin.
  InstallStepRunnerTest()
      : folders_{folder_.Child(L"Desktop"), folder_.Child(L"Menu\\Qiv"),
                 folder_.Child(L"TaskBar")},
        shortcuts_([this] { return folders_; },
                   [this](const std::wstring& link) {
                     pinned_.push_back(ReadShellLink(link).target);
                     DeleteFileW(link.c_str());
                     return true;
                   }) {}

  void SetUp() override {
    bool wow64 = false;
    ASSERT_TRUE(util::QueryWow64Process(&wow64));
    // MakeInstallLayout gets the real WOW64 answer, so the layout follows how this test process
    // actually runs.
    context_.layout = MakeInstallLayout(folder_.Child(L"Qiv Tree"), wow64);
    context_.registry.installer_version = L"3.5.1.0";
    context_.registry.install_pack_path = folder_.Child(L"QivInsPack1");
    // EverythingOnWindows7 expects this text back as the backupsize value.
    context_.registry.install_pack_size = "1234";
    context_.names =
        ShortcutNames{L"Qiv.lnk", L"Stage-Deck.lnk", L"Qiv_unload.lnk"};
    // The audio component file must sit at its layout path before any step runs; AudioRecord later
    // reads the record left beside it in bin_dir.
    ASSERT_TRUE(installer_test::CopyStandIn(L"sound_tap.dll",
                                            context_.layout.audio_component));
    for (const std::wstring* f :
         {&folders_.desktop, &folders_.start_menu, &folders_.taskbar}) {
      std::wstring path = *f;
      // The trailing backslash makes the folder itself the last path component that
      // CreateParentFolders sees.
      util::AddTrailingBackslash(&path);
      util::CreateParentFolders(path.c_str());
    }
    // The firewall step's second rule is built from this folder: the test expects QivVMHandle.exe
    // inside it.
    ASSERT_TRUE(util::RegWriteString(HKEY_LOCAL_MACHINE, kHypervisorKey,
                                     kHypervisorValue, L"C:\\Kalmor VM\\"));
    // Clean must run after the layout is set, because the keys it deletes are taken from
    // context_.layout.
    Clean();
  }
  void TearDown() override { Clean(); }

  void Clean() {
    DeleteRegistryTree(HKEY_LOCAL_MACHINE,
                       context_.layout.registry_prefix + L"FelcoraOnline");
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, context_.layout.uninstall_key);
    for (const wchar_t* key : {L"Qiv", L".apk", L"Qiv.apk", L"RegNodMore.01lx"})
      DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
    // Both hives are cleared so the autostart tests can assert that the value is absent from the
    // hive that was not chosen.
    DeleteRegistryValue(HKEY_CURRENT_USER, kAutostartKey, kAutostartValue);
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue);
  }

  // Runs the plan as the controller does; the steps seen by the marker.
  std::vector<InstallStep> RunPlan(const FinishOptions& options) {
    // The runner takes its context by value, so context_ must be complete before RunPlan; later
    // changes never reach it.
    InstallStepRunner runner(context_, &shortcuts_, &firewall_);
    std::vector<InstallStep> done;
    for (InstallStep step : PlanFinishSteps(options)) {
      // kEnterCompleteStage is recorded but not run, as in the controller, which sets that stage
      // itself.
      if (step != InstallStep::kEnterCompleteStage) runner.Run(step);
      done.push_back(step);
    }
    return done;
  }

  std::string AudioRecord() {
    return ReadTestFile(context_.layout.bin_dir + L"sound_tap_registered.txt");
  }

  TestFolder folder_;
  ShortcutFolders folders_;
  ShortcutMaker shortcuts_;
  RecordingFirewall firewall_;
  std::vector<std::wstring> pinned_;
  InstallStepContext context_;
  installer_test::SavedHypervisorInstallDir saved_install_dir_;
};

// Windows 7, every option on, no resource pack: everything.
TEST_F(InstallStepRunnerTest, EverythingOnWindows7) {
  FinishOptions options;
  options.desktop_shortcut = true;
  options.autorun = true;
  options.taskbar = TaskbarOption::kChecked;
  // Code 9 is the Windows 7 case of this test; above 6, so integrity levels apply.
  options.os_version_code = 9;
  RunPlan(options);

  const InstallLayout& layout = context_.layout;
  std::wstring value;
  EXPECT_TRUE(ReadRegistryText(HKEY_LOCAL_MACHINE, layout.setup_info_key,
                               L"InstallPath", &value));
  EXPECT_EQ(value, layout.install_dir);
  EXPECT_TRUE(ReadRegistryText(HKEY_CLASSES_ROOT, L"RegNodMore.01lx",
                               L"backupsize", &value));
  EXPECT_EQ(value, L"1234");

  // ListFolder joins the names with '|': the desktop gets the emulator and manager links, the
  // start menu the emulator and uninstaller links.
  EXPECT_EQ(ListFolder(folders_.desktop), L"Qiv.lnk|Stage-Deck.lnk");
  EXPECT_EQ(ReadShellLink(folders_.desktop + L"\\Qiv.lnk").target,
            layout.emulator);
  EXPECT_EQ(ReadShellLink(folders_.desktop + L"\\Stage-Deck.lnk").target,
            layout.manager);
  EXPECT_EQ(ListFolder(folders_.start_menu), L"Qiv.lnk|Qiv_unload.lnk");
  EXPECT_EQ(ReadShellLink(folders_.start_menu + L"\\Qiv_unload.lnk").target,
            layout.uninstaller);
  // Exactly one pin, of the emulator; the pin callback deleted its link, hence the empty taskbar
  // listing.
  EXPECT_EQ(pinned_, std::vector<std::wstring>{layout.emulator});
  EXPECT_EQ(ListFolder(folders_.taskbar), L"");

  EXPECT_TRUE(ReadRegistryText(HKEY_CURRENT_USER, kAutostartKey,
                               kAutostartValue, &value));
  // The Run value is the emulator path wrapped in double quotes.
  EXPECT_EQ(value, L"\"" + layout.emulator + L"\"");
  // Only the first 18 characters are checked: "DllRegisterServer" (17) plus the following space.
  EXPECT_EQ(AudioRecord().substr(0, 18), "DllRegisterServer ");
  // ASSERT rather than EXPECT, because the next two lines index rules[0] and rules[1].
  ASSERT_EQ(firewall_.rules.size(), 2u);
  EXPECT_EQ(firewall_.rules[0].second, layout.emulator);
  EXPECT_EQ(firewall_.rules[1].second, L"C:\\Kalmor VM\\QivVMHandle.exe");
  // The permission step's call answers success on this folder (wine
  // accepts a DACL without keeping it).
  EXPECT_TRUE(util::GrantInstallFolderAccess(layout.install_dir.c_str()));
}

// Windows 10 with a resource pack that made its own links and asked for
// the manager: only the manager's desktop link and the uninstaller's
// start-menu link; no pin, no autostart, no audio component.
TEST_F(InstallStepRunnerTest, ResourcePackLinksOnWindows10) {
  FinishOptions options;
  options.desktop_shortcut = true;
  options.taskbar = TaskbarOption::kChecked;
  options.rc_shortcut_created = true;
  options.rc_need_multi = true;
  // Code 12 is the Windows 10 case; with rc_shortcut_created and rc_need_multi only the manager's
  // desktop link and the uninstaller's start-menu link are made.
  options.os_version_code = 12;
  RunPlan(options);

  EXPECT_EQ(ListFolder(folders_.desktop), L"Stage-Deck.lnk");
  EXPECT_EQ(ListFolder(folders_.start_menu), L"Qiv_unload.lnk");
  EXPECT_TRUE(pinned_.empty());
  std::wstring value;
  EXPECT_FALSE(ReadRegistryText(HKEY_CURRENT_USER, kAutostartKey,
                                kAutostartValue, &value));
  EXPECT_EQ(AudioRecord(), "");
  // Both firewall rules are still added with the resource pack options set.
  EXPECT_EQ(firewall_.rules.size(), 2u);
}

// Under the system account autostart is the machine's: every user who logs
// in starts the emulator, and the system profile's own value stays unset.
TEST_F(InstallStepRunnerTest, AutostartForTheMachine) {
  // Set before RunPlan, since the runner copies the context when it is built.
  context_.autostart_for_machine = true;
  FinishOptions options;
  options.autorun = true;
  options.os_version_code = 9;
  RunPlan(options);
  std::wstring value;
  EXPECT_TRUE(ReadRegistryText(HKEY_LOCAL_MACHINE, kAutostartKey,
                               kAutostartValue, &value));
  EXPECT_EQ(value, L"\"" + context_.layout.emulator + L"\"");
  // The value is looked for in the current user's hive and must be absent there.
  EXPECT_FALSE(ReadRegistryText(HKEY_CURRENT_USER, kAutostartKey,
                                kAutostartValue, &value));
}

}  // namespace
}  // namespace installer
