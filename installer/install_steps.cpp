/*
 * Carries out single install steps against one InstallStepContext (layout, shortcut names,
 * registry input, autostart and folder-grant flags), which is moved in once at construction. Run
 * dispatches on the step, writing registry values, creating desktop, taskbar and Start menu
 * shortcuts, setting autostart, granting folder access, registering the audio component and
 * opening the firewall. Some steps only log. Every call to Run must come from the thread that
 * thread_checker_ is bound to.
 */
#include "installer/install_steps.h"

#include <utility>

#include "installer/audio_component.h"
#include "installer/firewall_rules.h"
#include "installer/shortcut_maker.h"
#include "installer/util/security_util.h"
#include "installer/util/string_conv.h"
#include "settings/global.h"
#include "simlog/log.h"

namespace installer {

// Copies the three shortcut names from the global startup settings at the time of the call.
ShortcutNames ShortcutNamesFromSettings() {
  const StartupSettings& startup = CGlobal::startup();
  return ShortcutNames{startup.main_shortcut_name, startup.multi_shortcut_name,
                       startup.uninstall_shortcut_name};
}

// The shortcut maker and firewall are kept as raw pointers and used by later Run calls, so both
// must outlive the runner's last step.
InstallStepRunner::InstallStepRunner(InstallStepContext context,
                                     ShortcutMaker* shortcuts,
                                     FirewallRules* firewall)
    : context_(std::move(context)),
      shortcuts_(shortcuts),
      firewall_(firewall) {}

void InstallStepRunner::Run(InstallStep step) {
  QIV_CHECK_THREAD(thread_checker_);
  const InstallLayout& layout = context_.layout;
  const ShortcutNames& names = context_.names;
  // Converted on every call for the log lines, even for steps that log nothing.
  const std::string emulator = util::WideToAnsi(layout.emulator);
  switch (step) {
    case InstallStep::kWriteRegistry:
      // The count of values written is not checked here.
      WriteInstallRegistry(layout, context_.registry);
      break;
    case InstallStep::kLogEmulatorPath:
      QIV_DLOG("%s", emulator.c_str());
      break;
    case InstallStep::kDesktopEmulator:
      shortcuts_->CreateShortcut(layout.emulator, ShortcutKind::kDesktop,
                                 names.emulator);
      break;
    case InstallStep::kLogNeedMulti:
      QIV_DLOG("develop need multi ShortCut");
      break;
    case InstallStep::kDesktopManager:
      shortcuts_->CreateShortcut(layout.manager, ShortcutKind::kDesktop,
                                 names.manager);
      break;
    case InstallStep::kAutostart:
      QIV_DLOG("Establish Startup program");
      WriteAutostartEntry(layout.emulator, context_.autostart_for_machine);
      QIV_DLOG("%s", emulator.c_str());
      break;
    case InstallStep::kNoAutostart:
      QIV_DLOG("not Establish Startup program");
      break;
    case InstallStep::kNoTaskbarControl:
      QIV_DLOG("not set TASKBAR");
      break;
    case InstallStep::kTaskbarPin:
      shortcuts_->CreateShortcut(layout.emulator, ShortcutKind::kTaskbar,
                                 names.emulator);
      QIV_DLOG("set TASKBAR");
      QIV_DLOG("%s", emulator.c_str());
      break;
    case InstallStep::kStartMenuEmulator:
      shortcuts_->CreateShortcut(layout.emulator, ShortcutKind::kStartMenu,
                                 names.emulator);
      break;
    case InstallStep::kStartMenuUninstaller:
      shortcuts_->CreateShortcut(layout.uninstaller, ShortcutKind::kStartMenu,
                                 names.uninstaller);
      break;
    case InstallStep::kLogShortcutsEnd:
      QIV_DLOG("Create shortcuts end");
      break;
    case InstallStep::kEnterCompleteStage:
      break;
    case InstallStep::kGrantFolderAccess:
      // Set from ShouldGrantInstallFolder's rule: a folder that existed and was not the previous
      // installation keeps its permissions.
      if (!context_.grant_folder) {
        QIV_DLOG("install folder existed before: permissions left as they are");
        break;
      }
      // The grant's result only selects the log line; a failure does not stop later steps.
      QIV_DLOG(util::GrantInstallFolderAccess(layout.install_dir.c_str())
                   ? "Ensure File Security Successful"
                   : "Ensure File Security Failed");
      break;
    case InstallStep::kRegisterAudio:
      RegisterAudioComponent(layout.audio_component);
      break;
    case InstallStep::kFirewall:
      AllowThroughFirewall(layout.emulator, firewall_);
      break;
  }
}

}  // namespace installer
