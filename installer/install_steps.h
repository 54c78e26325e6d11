// InstallStepRunner: carries out the steps that finish an installation
// (finish_plan.h) once the tree is extracted and the hypervisor package is
// in: registry entries, shortcuts, autostart, taskbar pin, folder
// permissions, audio component, firewall rules.
//
// No step stops the installation: each logs what it did (where the log
// lines say so) and its failure is otherwise silent. The controller runs
// the plan on the UI thread, setting installStage to 4 itself at
// kEnterCompleteStage:
//
//   InstallStepRunner runner(context, &shortcuts, nullptr);
//   for (InstallStep step : PlanFinishSteps(options)) {
//     if (step == InstallStep::kEnterCompleteStage) installStage = 4;
//     else runner.Run(step);
//   }
#pragma once

#include <string>

#include "base/thread_checker.h"
#include "installer/finish_plan.h"
#include "installer/install_layout.h"
#include "installer/install_registry.h"

namespace installer {

class FirewallRules;
class ShortcutMaker;

// File names of the standard shortcuts (with ".lnk"), by interface
// language.
struct ShortcutNames {
  std::wstring emulator;     // "Qiv.lnk"
  std::wstring manager;      // "Stage-Deck.lnk"
  std::wstring uninstaller;  // "Qiv_unload.lnk"
};

// The names chosen at start-up (CGlobal). Any thread after start-up.
ShortcutNames ShortcutNamesFromSettings();

struct InstallStepContext {
  InstallLayout layout;
  InstallRegistryInput registry;
  ShortcutNames names;
  // kGrantFolderAccess grants the install folder only when set
  // (ShouldGrantInstallFolder).
  bool grant_folder = true;
  // kAutostart writes the machine's Run value instead of the user's
  // (AccountPlan::autostart_for_machine).
  bool autostart_for_machine = false;
};

class InstallStepRunner {
 public:
  // `shortcuts` is borrowed and outlives the runner; `firewall` too, or
  // null for the system's firewall. Bound to the calling (UI) thread.
  InstallStepRunner(InstallStepContext context, ShortcutMaker* shortcuts,
                    FirewallRules* firewall);
  InstallStepRunner(const InstallStepRunner&) = delete;
  InstallStepRunner& operator=(const InstallStepRunner&) = delete;

  // UI thread. Carries out `step`; kEnterCompleteStage is the caller's
  // and does nothing here.
  void Run(InstallStep step);

 private:
  InstallStepContext context_;
  ShortcutMaker* shortcuts_;
  FirewallRules* firewall_;
  base::ThreadChecker thread_checker_;
};

}  // namespace installer
