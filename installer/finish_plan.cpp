/*
 * Builds the finish steps by appending groups in a fixed order, each gated by the options;
 * InstallStepName gives the short names that the tests compare against.
 */
#include "installer/finish_plan.h"

namespace installer {

std::vector<InstallStep> PlanFinishSteps(const FinishOptions& options) {
  using S = InstallStep;
  std::vector<InstallStep> steps;
  steps.push_back(S::kWriteRegistry);

  if (options.desktop_shortcut) {
    steps.push_back(S::kLogEmulatorPath);
    // With the box on there are three outcomes: no pack links gives both shortcuts; pack links
    // with multi give only the manager, after a log step; pack links without multi give neither,
    // so LogPath stands alone.
    if (!options.rc_shortcut_created) {
      steps.push_back(S::kDesktopEmulator);
      steps.push_back(S::kDesktopManager);
    } else if (options.rc_need_multi) {
      steps.push_back(S::kLogNeedMulti);
      steps.push_back(S::kDesktopManager);
    }
  }

  // Exactly one of the two autostart steps appears in every plan.
  steps.push_back(options.autorun ? S::kAutostart : S::kNoAutostart);

  const int code = options.os_version_code;
  // Outside codes 9 to 11 the taskbar box has no effect; inside that range kUnchecked adds nothing
  // and kNoControl only logs.
  if (code >= 9 && code <= 11) {
    if (options.taskbar == TaskbarOption::kNoControl)
      steps.push_back(S::kNoTaskbarControl);
    else if (options.taskbar == TaskbarOption::kChecked &&
             !options.rc_shortcut_created)
      steps.push_back(S::kTaskbarPin);
  }

  if (!options.rc_shortcut_created) steps.push_back(S::kStartMenuEmulator);
  steps.push_back(S::kStartMenuUninstaller);
  steps.push_back(S::kLogShortcutsEnd);

  steps.push_back(S::kEnterCompleteStage);
  // Code 9 adds both Acl and Audio, code 10 only Acl, and code 8 neither.
  if (code > 8) steps.push_back(S::kGrantFolderAccess);
  if (code == 9) steps.push_back(S::kRegisterAudio);
  steps.push_back(S::kFirewall);
  return steps;
}

const char* InstallStepName(InstallStep step) {
  switch (step) {
    case InstallStep::kWriteRegistry:
      return "Reg";
    case InstallStep::kLogEmulatorPath:
      return "LogPath";
    case InstallStep::kDesktopEmulator:
      return "DeskQiv";
    case InstallStep::kLogNeedMulti:
      return "LogMulti";
    case InstallStep::kDesktopManager:
      return "DeskMgr";
    case InstallStep::kAutostart:
      return "Run";
    case InstallStep::kNoAutostart:
      return "NoRun";
    case InstallStep::kNoTaskbarControl:
      return "NoBar";
    case InstallStep::kTaskbarPin:
      return "Pin";
    case InstallStep::kStartMenuEmulator:
      return "MenuQiv";
    case InstallStep::kStartMenuUninstaller:
      return "MenuUnl";
    case InstallStep::kLogShortcutsEnd:
      return "End";
    case InstallStep::kEnterCompleteStage:
      return "Done";
    case InstallStep::kGrantFolderAccess:
      return "Acl";
    case InstallStep::kRegisterAudio:
      return "Audio";
    case InstallStep::kFirewall:
      return "Fw";
  }
  // Reached only for a value outside the enumerators, since each enumerator returns inside the
  // switch.
  return "?";
}

}  // namespace installer
