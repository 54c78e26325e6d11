// The resource-pack share of CWebGameWindowEx: the pack's download beside
// the install pack, its preload list once it is on disk, the wait for it at
// the end of the installation and applying it (the game shortcuts, the
// preload folder, the launch argument).
#include <windows.h>

#include <objbase.h>
#include <shlwapi.h>

#include <cstdlib>

#include "UI/UIMainWindowEx.h"
#include "base/bind.h"
#include "base/message_loop.h"
#include "installer/config_values.h"
#include "installer/resource_pack_plan.h"
#include "installer/shortcut_maker.h"
#include "installer/single_download_failure.h"
#include "installer/util/file_util.h"
#include "installer/util/string_conv.h"
#include "installer/util/zip_extractor.h"
#include "net/reserve_file.h"
#include "settings/config_file.h"
#include "settings/global.h"
#include "simlog/log.h"

namespace {

std::string Ansi(const std::wstring& text) { return util::WideToAnsi(text); }

// The folder without the trailing backslash the shell's folder operations
// do not take.
std::wstring WithoutTrailingSlash(std::wstring folder) {
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
    folder.pop_back();
  return folder;
}

}  // namespace

// --- the download
// ---------------------------------------------------------------

void CWebGameWindowEx::DownLoadRcPackRC() {
  if (g_package.rcDownloadUrl.empty() || g_package.rcFileSize.empty()) return;
  QIV_DLOG("start to DownLoadRcPackRC");
  g_file_loop->PostTask(
      fastdelegate::Bind(this, &CWebGameWindowEx::ReserveRcPackOnFileThread,
                         rcPackPath_, g_package.rcFileSize));
}

void CWebGameWindowEx::ReserveRcPackOnFileThread(std::wstring path,
                                                 std::string size_text) {
  const unsigned long size = std::strtoul(size_text.c_str(), nullptr, 10);
  bool reserved = false;
  if (size != static_cast<unsigned long>(-1)) {
    QIV_DLOG("rc pack save path:%s", Ansi(path).c_str());
    reserved = net::ReserveFile(path, static_cast<DWORD>(size));
    if (!reserved) QIV_DLOG("create rc pack failed");
  }
  g_ui_loop->PostTask(fastdelegate::Bind(this,
                                         &CWebGameWindowEx::OnRcPackReserved,
                                         reserved, static_cast<DWORD>(size)));
}

void CWebGameWindowEx::OnRcPackReserved(bool reserved, DWORD size) {
  if (closing_) return;
  if (!reserved) {
    rcPackFailed_ = true;
    return;
  }
  rcPackMark_ = installer::ProgressMark();
  rcPackMark_.tick = timeGetTime();
  rcPack_.StartRange(g_package.rcDownloadUrl, rcPackPath_, 0, size, 0);
  QIV_DLOG("start to download RCPack");
}

void CWebGameWindowEx::OnRcPackFetchComplete(
    bool ok, net::FetchResultInfo* info, net::CBreakPointFetchRcPack* fetch) {
  if (closing_) return;
  if (!ok) {
    const DWORD status = fetch->fetcher ? fetch->fetcher->http_status() : 0;
    const DWORD now = timeGetTime();
    rcPackMark_ = installer::UpdateProgressMark(rcPackMark_,
                                                info->length_or_position, now);
    const bool stalled =
        installer::ProgressStalled(rcPackMark_, now, stallLimitMs_);
    if (installer::DecideFailedDownload(
            installer::SingleDownload::kResourcePack, status, stalled) ==
        installer::FailedDownloadAction::kLeaveOutRcPack) {
      if (installer::IsMissingFileStatus(status))
        QIV_DLOG("rc pack not on the server (HTTP %lu): installing without it",
                 static_cast<unsigned long>(status));
      else
        QIV_DLOG(
            "rc pack made no progress for %lu ms (HTTP %lu): installing "
            "without it",
            static_cast<unsigned long>(now - rcPackMark_.tick),
            static_cast<unsigned long>(status));
      rcPackFailed_ = true;
      return;
    }
    rcRetry_.PostRcPackRetry(fetch, *info);
    return;
  }
  // Unpacked on the file thread, behind the extraction if that runs: both
  // write into installDir\bin, and a file held by one writer cannot be
  // replaced by the other (the extraction would fail with 11).
  g_file_loop->PostTask(
      fastdelegate::Bind(this, &CWebGameWindowEx::UnpackRcPackOnFileThread,
                         rcPackPath_, installDir_, g_package.rcFileSha256));
}

// --- the preload list
// -----------------------------------------------------------

void CWebGameWindowEx::UnpackRcPackOnFileThread(std::wstring pack,
                                                std::wstring install_dir,
                                                std::string digest) {
  const std::wstring bin = install_dir + L"\\bin";
  util::HeldFile held;
  const installer::DigestCheck check =
      installer::HoldAndCheckDigest(pack, digest, "rc pack", &held);
  // Checked here, next to the writes: a link planted since the download
  // began must not send them elsewhere.
  bool unpacked = false;
  if (check != installer::DigestCheck::kMatch) {
    QIV_LOG(true, "rc pack %s: installing without it",
            installer::DigestCheckText(check));
  } else if (InstallFolderPassesLink(install_dir)) {
    QIV_LOG(true, "install folder passes a link: resource pack not unpacked");
  } else {
    if (!PathIsDirectoryW(bin.c_str()))
      util::CreateParentFolders((bin + L"\\").c_str());
    unpacked = util::ExtractZipToFolder(pack, bin);
  }
  held.Release();
  g_ui_loop->PostTask(fastdelegate::Bind(
      this, &CWebGameWindowEx::OnRcPackUnpacked, check, unpacked, bin));
}

void CWebGameWindowEx::OnRcPackUnpacked(installer::DigestCheck check,
                                        bool unpacked, std::wstring bin) {
  if (check != installer::DigestCheck::kMatch) {
    // Not the publisher's pack: none of it is used.
    rcPackFailed_ = true;
    return;
  }
  // Only now: ApplyResourcePack unpacks the pack again, and must not do so
  // beside this first unpacking.
  rcPackDownloaded_ = true;
  if (!closing_) ReadPreloadList(unpacked, bin);
  QIV_DLOG("rc file download completed");
}

void CWebGameWindowEx::ReadPreloadList(bool unpacked, const std::wstring& bin) {
  CConfigFile::Instance()->SetPath(bin + L"\\conf.ini");
  if (!unpacked) {
    QIV_LOG(true, "Extract RCPack Failed");
    return;
  }
  QIV_DLOG("Extract RcPack success");
  if (!PathFileExistsW(CConfigFile::Instance()->path())) return;
  preloadList_ = installer::ReadPreloadList(
      installer::ConfigFileValues(*CConfigFile::Instance()), g_package.basePath,
      !g_package.rcFileSha256.empty());
  QIV_DLOG("get apk download info success,we have %d apks need to download",
           static_cast<int>(preloadList_.packages.size()));
}

// --- the end of the installation
// ------------------------------------------------

void CWebGameWindowEx::WaitForResourcePack() {
  const bool has_pack =
      !g_package.rcDownloadUrl.empty() && !g_package.rcFileSize.empty();
  switch (installer::DecideResourcePackWait(
      has_pack, rcPackFailed_, apkDownloadFailed_, rcPackDownloaded_)) {
    case installer::ResourcePackWait::kWaitAgain:
      if (!downloadingApkShown_) {
        downloadingApkShown_ = true;
        // The download line takes the installing line's place again, so
        // that the wait is seen.
        ShowControl(L"id_static_installing", false);
        ShowControl(L"id_static_downing", true);
        SetControlTitle(L"id_static_downing",
                        Message(installer::MsgDownloadingApk));
        SetControlTitle(L"id_static_tryshutdown",
                        Message(installer::MsgDownloadingApk));
        RepaintControl(L"id_static_downing");
        RepaintControl(L"id_static_tryshutdown");
        Invalidate(true);
      }
      QIV_DLOG("wait for download RC file");
      g_ui_loop->PostDelayedTask(
          fastdelegate::Bind(this, &CWebGameWindowEx::WaitForResourcePack),
          kResourcePackPollUs);
      return;
    case installer::ResourcePackWait::kApplyAndFinish:
      ApplyResourcePack();
      FinishInstall();
      return;
    case installer::ResourcePackWait::kFinishWithoutPack:
      FinishInstall();
      return;
  }
}

void CWebGameWindowEx::ApplyResourcePack() {
  const std::wstring bin = installDir_ + L"\\bin";
  if (InstallFolderPassesLink(installDir_)) {
    QIV_LOG(true, "install folder passes a link: resource pack not applied");
    return;
  }
  // The reader may not have been pointed here yet (the pack came after the
  // install pack, or the installation moved to a previous one's folder).
  CConfigFile::Instance()->SetPath(bin + L"\\conf.ini");
  installer::ResourcePackState state = installer::ResourcePackState::kUnpacked;
  installer::ResourcePackSettings settings;
  // The pack was checked before its first unpacking and released since:
  // it is checked again, and held while it is unpacked a second time.
  util::HeldFile held;
  if (installer::HoldAndCheckDigest(rcPackPath_, g_package.rcFileSha256,
                                    "rc pack",
                                    &held) != installer::DigestCheck::kMatch) {
    QIV_LOG(true, "rc pack changed since its first unpacking: not applied");
    return;
  }
  const bool unpacked = util::ExtractZipToFolder(rcPackPath_, bin);
  held.Release();
  if (!unpacked) {
    QIV_DLOG("Second Extract RcPack failed");
    state = installer::ResourcePackState::kUnpackFailed;
  } else {
    QIV_DLOG("Second Extract RcPack success");
    if (!PathFileExistsW(CConfigFile::Instance()->path())) {
      state = installer::ResourcePackState::kNoConfig;
    } else {
      settings = installer::ReadResourcePackSettings(
          installer::ConfigFileValues(*CConfigFile::Instance()));
      QIV_DLOG("read config utf-8:apkfrompath:%s, shortcutname:%s",
               settings.apk_from_path.c_str(), settings.shortcut_name.c_str());
    }
  }
  const installer::ResourcePackPlan plan =
      installer::PlanResourcePack(state, settings, installDir_, launchParams_);
  const std::wstring apk_folder = WithoutTrailingSlash(apkFolder_);
  if (plan.launch_target_refused)
    QIV_LOG(true, "rccpathname refused: not one plain argument: %s",
            settings.rcc_path_name.c_str());
  if (plan.icon_refused)
    QIV_LOG(true, "iconame refused: not a file name: %s",
            settings.icon_name.c_str());
  if (plan.applied) {
    QIV_DLOG("preload folder:%s", Ansi(plan.preload_folder).c_str());
    if (plan.copy_preloads) {
      QIV_DLOG("wapkfrompath is not empty");
      util::CreateDirectoryIfMissing(plan.preload_folder.c_str());
      util::CopyFolderTree(apk_folder, plan.preload_folder, true);
    }
    rcNeedMulti_ = plan.rc_need_multi;
    QIV_DLOG("shoutcut path:%s", Ansi(plan.shortcut_target).c_str());
    launchParams_ = plan.launch_params;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
      installer::ShortcutMaker shortcuts(CGlobal::startup().program_folder_name,
                                         accountPlan_.shortcuts_for_all_users);
      for (installer::ShortcutKind kind : plan.shortcut_kinds) {
        if (!shortcuts.CreateShortcutWithIcon(
                plan.shortcut_target, plan.shortcut_icon, plan.shortcut_name,
                plan.arguments, kind))
          QIV_DLOG("game shortcut %s (kind %d) not made",
                   Ansi(plan.shortcut_name).c_str(), static_cast<int>(kind));
      }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    rcShortcutCreated_ = plan.rc_shortcut_created;
  }
  // The preload packages are in place (or not wanted): their holds end.
  heldPreloads_.clear();
  if (plan.delete_apk_folder) util::DeleteFolderTree(apk_folder);
}
