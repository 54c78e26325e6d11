// What applying a downloaded resource pack does to an installation, decided
// before any of it runs, so that the controller carries the plan out with
// the install steps (CopyFolderTree, ShortcutMaker::CreateShortcutWithIcon,
// DeleteFolderTree) and hands its two flags to PlanFinishSteps.
//
// The pack is unpacked into installDir + "\bin"; its "conf.ini" there has a
// "setting" section:
//   "apkfrompath"  non-empty: the downloaded preload packages go to
//                  bin\preload (the value itself is no path)
//   "shortcutname" the game shortcut's file name without ".lnk"
//   "rccpathname"  the launch target: the emulator gets "-run:" + value
//   "iconame"      the shortcut's icon, a file in the bin folder
//   "needmulti"    exactly "true": the manager's desktop shortcut is wanted
// All but "needmulti" are UTF-8.
//
// Pure; any thread (the ConfigValues given decide where they may be read).
#pragma once

#include <string>
#include <vector>

#include "installer/config_values.h"
#include "installer/shortcut_maker.h"

namespace installer {

struct ResourcePackSettings {  // the "setting" values as read
  std::string apk_from_path;
  std::string shortcut_name;
  std::string rcc_path_name;
  std::string icon_name;
  std::string need_multi;
};

// Missing keys read as empty.
ResourcePackSettings ReadResourcePackSettings(const ConfigValues& values);

// How far the pack got before its settings could be read.
enum class ResourcePackState {
  kUnpackFailed,  // ExtractZipToFolder failed ("Second Extract RcPack failed")
  kNoConfig,      // unpacked, but bin\conf.ini does not exist
  kUnpacked,      // unpacked, with bin\conf.ini: settings read
};

struct ResourcePackPlan {
  // The settings were read. false: nothing below but the deletion of
  // apkFolder happens, and the standard shortcuts are made.
  bool applied = false;
  std::wstring preload_folder;  // bin + "\preload"
  // Create preload_folder (one level) and copy apkFolder's contents into
  // it.
  bool copy_preloads = false;
  // The game shortcut, made once per kind in this order. No kinds when
  // "shortcutname" is empty or not a file name (it holds \ / : * ? " < >
  // |): the standard shortcuts are made then.
  std::vector<ShortcutKind> shortcut_kinds;
  std::wstring shortcut_target;  // bin + "\Qiv.exe"
  // bin + "\" + "iconame"; empty (the target's own icon) when that is
  // empty or not one plain file name (server::IsPlainFileName: the icon is
  // a file of the bin folder, nothing elsewhere).
  std::wstring shortcut_icon;
  bool icon_refused = false;   // "iconame" was set but is no file name
  std::wstring shortcut_name;  // "shortcutname" + ".lnk"; empty with no
                               // kinds
  // "-run:" + "rccpathname" as one argument (util::QuoteArgument: in
  // quotes when it holds a blank). Empty when that argument is not safe
  // (util::IsSafeArgument: a double quote, a control character or a second
  // switch in the value): the launch target then counts as absent and the
  // emulator and the game shortcut get no "-run:" at all.
  std::wstring arguments;
  bool launch_target_refused = false;
  // launchParams with the arguments after it, one space between (none
  // when launchParams was empty or already ends in a space); launchParams
  // as it was when the arguments are empty.
  std::wstring launch_params;
  bool rc_shortcut_created = false;  // for PlanFinishSteps
  bool rc_need_multi = false;        // for PlanFinishSteps
  // The downloaded preload packages are removed in every case: they are of
  // no use once copied, and none without the pack's settings.
  bool delete_apk_folder = true;
};

// The plan for a pack in `state` with `settings` (used only with
// kUnpacked), for the installation in `install_dir` (a trailing backslash
// is ignored) and the launch parameters gathered so far.
ResourcePackPlan PlanResourcePack(ResourcePackState state,
                                  const ResourcePackSettings& settings,
                                  const std::wstring& install_dir,
                                  const std::wstring& launch_params);

}  // namespace installer
