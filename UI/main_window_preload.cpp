// The preload share of CWebGameWindowEx: the packages the resource pack
// lists, fetched one after another into apkFolder once the install pack is
// complete and before the extraction starts.
//
// A package that cannot be fetched is left out and the next one starts:
// a record without a usable url, name or size (logged), a file that cannot
// be created or sized (logged; apkDownloadFailed, so the resource pack is
// not applied), a package the server says is not there (404, 410), and one
// that brought no byte for a minute (installer/single_download_failure.h).
// A fetched package is checked against its "sha256" and held until it is
// copied into place; one that differs is deleted (apkDownloadFailed).
// Every other failed transfer is resumed after the retry rule's delay
// (net/retry_rule.h).
#include <windows.h>

#include <cstdio>

#include "UI/UIMainWindowEx.h"
#include "base/bind.h"
#include "base/message_loop.h"
#include "installer/single_download_failure.h"
#include "installer/util/file_util.h"
#include "installer/util/string_conv.h"
#include "net/reserve_file.h"
#include "simlog/log.h"

void CWebGameWindowEx::StartApkDownload(int index) {
  if (closing_) return;
  currentApk_ = index;
  if (preloadList_.packages.empty()) return;
  const installer::PreloadDecision decision =
      installer::DecidePreload(preloadList_, static_cast<size_t>(index));
  if (decision.action == installer::PreloadAction::kFinish) {
    FinishPreloads();
    return;
  }
  QIV_DLOG("start to create apk%d file", index);
  if (decision.action == installer::PreloadAction::kSkip) {
    QIV_DLOG("download apk%d info not exist", index);
    StartApkDownload(index + 1);
    return;
  }
  SetControlTitle(L"id_static_downing", Message(installer::MsgDownloadingApk));
  ShowControl(L"id_static_downing", true);
  RepaintControl(L"id_static_downing");
  const DWORD size = static_cast<DWORD>(decision.size);
  preloadBytes_ += size;
  const std::wstring path =
      apkFolder_ +
      util::AnsiToWide(preloadList_.packages[static_cast<size_t>(index)].name);
  g_file_loop->PostTask(fastdelegate::Bind(
      this, &CWebGameWindowEx::CreateApkFile, path, size, index));
}

void CWebGameWindowEx::CreateApkFile(std::wstring path, DWORD size, int index) {
  QIV_DLOG("apk save path:%s", util::WideToAnsi(path).c_str());
  const bool created = net::ReserveFile(path, size);
  if (!created) QIV_DLOG("cteate apk%d file failed", index);
  g_ui_loop->PostTask(fastdelegate::Bind(this, &CWebGameWindowEx::StartApkFetch,
                                         created, path, size, index));
}

void CWebGameWindowEx::StartApkFetch(bool created, std::wstring path,
                                     DWORD size, int index) {
  if (closing_) return;
  if (!created) {
    // The pack's settings expect every package: it is left out, but the
    // other packages still come.
    apkDownloadFailed_ = true;
    StartApkDownload(index + 1);
    return;
  }
  currentApkPath_ = path;
  currentApkSize_ = size;
  apkMark_ = installer::ProgressMark();
  apkMark_.tick = timeGetTime();
  apk_.StartRange(preloadList_.packages[static_cast<size_t>(index)].url, path,
                  0, size, 0);
  QIV_DLOG("start to download apk%d", index);
}

void CWebGameWindowEx::OnApkFetchComplete(bool ok, net::FetchResultInfo* info,
                                          net::CBreakPointFetchApk* fetch) {
  if (closing_) return;
  if (!ok) {
    const DWORD status = fetch->fetcher ? fetch->fetcher->http_status() : 0;
    const DWORD now = timeGetTime();
    apkMark_ =
        installer::UpdateProgressMark(apkMark_, info->length_or_position, now);
    const bool stalled =
        installer::ProgressStalled(apkMark_, now, stallLimitMs_);
    if (installer::DecideFailedDownload(
            installer::SingleDownload::kPreloadPackage, status, stalled) ==
        installer::FailedDownloadAction::kSkipPreloadPackage) {
      if (installer::IsMissingFileStatus(status))
        QIV_DLOG("apk%d not on the server (HTTP %lu): skipped", currentApk_,
                 static_cast<unsigned long>(status));
      else
        QIV_DLOG("apk%d made no progress for %lu ms (HTTP %lu): skipped",
                 currentApk_, static_cast<unsigned long>(now - apkMark_.tick),
                 static_cast<unsigned long>(status));
      g_file_loop->PostTask(fastdelegate::Bind(&CWebGameWindowEx::DeleteApkFile,
                                               currentApkPath_));
      StartApkDownload(currentApk_ + 1);
      return;
    }
    rcRetry_.PostApkRetry(fetch, *info, currentApk_);
    return;
  }
  QIV_DLOG("apk%d file download completed", currentApk_);
  g_file_loop->PostTask(fastdelegate::Bind(
      this, &CWebGameWindowEx::CheckApkOnFileThread, currentApkPath_,
      preloadList_.packages[static_cast<size_t>(currentApk_)].sha256,
      currentApk_));
}

void CWebGameWindowEx::CheckApkOnFileThread(std::wstring path,
                                            std::string digest, int index) {
  auto held = std::make_shared<util::HeldFile>();
  const installer::DigestCheck check = installer::HoldAndCheckDigest(
      path, digest, "preload package", held.get());
  if (check != installer::DigestCheck::kMatch) {
    held->Release();
    util::DeleteFileForce(path);
  }
  g_ui_loop->PostTask(
      fastdelegate::Bind(this, &CWebGameWindowEx::OnApkChecked,
                         check == installer::DigestCheck::kMatch, held, index));
}

void CWebGameWindowEx::OnApkChecked(bool ok,
                                    std::shared_ptr<util::HeldFile> held,
                                    int index) {
  if (closing_) return;
  if (ok) {
    heldPreloads_.push_back(held);
  } else {
    QIV_LOG(true, "apk%d left out: not the package conf.ini names", index);
    apkDownloadFailed_ = true;
  }
  StartApkDownload(index + 1);
}

void CWebGameWindowEx::OnApkFetchProgress(float fraction) {
  if (closing_) return;
  wchar_t text[64];
  std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%.1fM/%.1fM",
                currentApkSize_ * static_cast<double>(fraction) / 1048576.0,
                currentApkSize_ / 1048576.0);
  ShowControl(L"id_static_downing_size", true);
  SetProgressLine(text);
}

void CWebGameWindowEx::DeleteApkFile(std::wstring path) {
  util::DeleteFileForce(path);
}

void CWebGameWindowEx::FinishPreloads() {
  const DWORD parts = downloadMode_ == installer::kDownloadModeParts
                          ? multiPart_->total_size()
                          : 0;
  QIV_DLOG("all the apks download completed,all files size:%lu",
           static_cast<unsigned long>(parts + preloadBytes_));
  preloadList_ = installer::PreloadList();
  FinishDownloads();
}
