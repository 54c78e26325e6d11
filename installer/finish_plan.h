// The order of the install steps that finish an installation, decided from
// the user's options, the resource pack's two flags and the Windows
// version, before any of them runs.
//
// Keeping the decision a pure list makes every combination checkable as a
// table; InstallStepRunner (install_steps.h) carries each step out. Steps
// that only log are steps too: the log tells support which branch was
// taken. Pure; any thread.
#pragma once

#include <vector>

namespace installer {

enum class InstallStep {
  kWriteRegistry,         // the 21 registry entries
  kLogEmulatorPath,       // the desktop option is on
  kDesktopEmulator,       // emulator shortcut on the desktop
  kLogNeedMulti,          // "develop need multi ShortCut"
  kDesktopManager,        // multi-instance manager shortcut on the desktop
  kAutostart,             // the autostart value
  kNoAutostart,           // "not Establish Startup program"
  kNoTaskbarControl,      // "not set TASKBAR"
  kTaskbarPin,            // emulator pinned to the taskbar
  kStartMenuEmulator,     // emulator shortcut in the start-menu folder
  kStartMenuUninstaller,  // uninstaller shortcut in the start-menu folder
  kLogShortcutsEnd,       // "Create shortcuts end"
  kEnterCompleteStage,    // the controller sets installStage = 4 here
  kGrantFolderAccess,     // open the install folder's permissions
  kRegisterAudio,         // the audio component's DllRegisterServer
  kFirewall,              // both firewall rules
};

// The taskbar check box: the window may not have it at all.
enum class TaskbarOption { kNoControl, kUnchecked, kChecked };

struct FinishOptions {
  bool desktop_shortcut = false;                      // id_checkbox_shortcut
  bool autorun = false;                               // id_checkbox_autorun
  TaskbarOption taskbar = TaskbarOption::kNoControl;  // id_checkbox_easymenu
  bool rc_shortcut_created = false;  // the resource pack made its links
  bool rc_need_multi = false;        // the resource pack wants the manager
  int os_version_code = 0;           // GetWindowsVersionCode
};

// The steps in the order they run:
//   registry; desktop shortcuts (when the option is on: the emulator's
//   unless the resource pack made its own, the manager's unless the pack
//   made its own without asking for it); autostart; the taskbar pin
//   (Windows 7 to 8.1 only, codes 9 to 11: the pin verb is gone in
//   Windows 10, and Vista has no pinning; not when the pack made its own
//   links); the start-menu shortcuts (the emulator's unless the pack made
//   its own, the uninstaller's always); the complete stage; the folder
//   permissions (Windows 7 and later, codes above 8); the audio component
//   (Windows 7 only, code 9); the firewall.
std::vector<InstallStep> PlanFinishSteps(const FinishOptions& options);

// The step's name as written in the tables ("DeskQiv", "Pin", ...).
const char* InstallStepName(InstallStep step);

}  // namespace installer
