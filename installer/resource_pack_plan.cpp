/*
 * Turns the raw "setting" values of a resource pack's conf.ini into an install plan.
 * ReadResourcePackSettings copies the strings unchecked. PlanResourcePack always derives the bin
 * and preload paths, and only for an unpacked pack decides preload copying, shortcut name, icon,
 * launch arguments and multi mode. An icon or launch target that fails validation is flagged as
 * refused rather than used.
 */
#include "installer/resource_pack_plan.h"

#include "installer/util/command_line.h"
#include "installer/util/string_conv.h"
#include "server/package_value_rules.h"

namespace installer {
namespace {

// Rejects empty names and any char Windows forbids in file names; spaces pass, so "Star Quest"
// gives "Star Quest.lnk".
bool IsFileName(const std::wstring& name) {
  return !name.empty() && name.find_first_of(L"\\/:*?\"<>|") == name.npos;
}

}  // namespace

ResourcePackSettings ReadResourcePackSettings(const ConfigValues& values) {
  ResourcePackSettings settings;
  // Values are stored as UTF-8 and converted only when planned.
  settings.apk_from_path = values("setting", "apkfrompath");
  settings.shortcut_name = values("setting", "shortcutname");
  settings.rcc_path_name = values("setting", "rccpathname");
  settings.icon_name = values("setting", "iconame");
  settings.need_multi = values("setting", "needmulti");
  return settings;
}

ResourcePackPlan PlanResourcePack(ResourcePackState state,
                                  const ResourcePackSettings& settings,
                                  const std::wstring& install_dir,
                                  const std::wstring& launch_params) {
  ResourcePackPlan plan;
  plan.launch_params = launch_params;
  std::wstring bin = install_dir;
  // At most one trailing backslash is dropped: "C:\Q\" and "C:\Q" both give "C:\Q\bin".
  if (!bin.empty() && bin.back() == L'\\') bin.pop_back();
  bin += L"\\bin";
  plan.preload_folder = bin + L"\\preload";
  // A pack that is not unpacked still gets preload_folder and the caller's launch_params;
  // everything else keeps its default.
  if (state != ResourcePackState::kUnpacked) return plan;

  plan.applied = true;
  plan.copy_preloads = !util::Utf8ToWide(settings.apk_from_path).empty();
  plan.rc_need_multi = settings.need_multi == "true";

  plan.shortcut_target = bin + L"\\Qiv.exe";
  std::wstring icon = util::Utf8ToWide(settings.icon_name);
  // An empty icon name is neither used nor refused.
  if (server::IsPlainFileName(icon)) {
    plan.shortcut_icon = bin + L"\\" + icon;
  } else if (!icon.empty()) {
    plan.icon_refused = true;
  }
  std::wstring name = util::Utf8ToWide(settings.shortcut_name);
  const std::wstring run = L"-run:" + util::Utf8ToWide(settings.rcc_path_name);
  if (util::IsSafeArgument(run)) {
    // The fixture expects "-run:games/star_quest.rcc" unchanged, so a plain argument is not
    // wrapped in quotes.
    plan.arguments = util::QuoteArgument(run);
  } else {
    plan.launch_target_refused = true;
  }

  if (!plan.arguments.empty()) {
    // One space joins existing parameters: "-x" gives "-x -run:…". Empty parameters become just
    // the arguments.
    if (!plan.launch_params.empty() && plan.launch_params.back() != L' ')
      plan.launch_params += L' ';
    plan.launch_params += plan.arguments;
  }

  // Without a valid name there is no shortcut file name and no shortcut kinds, and
  // rc_shortcut_created stays false.
  if (IsFileName(name)) {
    plan.shortcut_name = name + L".lnk";
    plan.shortcut_kinds = {ShortcutKind::kDesktop, ShortcutKind::kStartMenu};
    plan.rc_shortcut_created = true;
  }
  return plan;
}

}  // namespace installer
