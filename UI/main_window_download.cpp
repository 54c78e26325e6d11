// The download-orchestration share of CWebGameWindowEx: the package answer
// and the range probe, the start of the downloads, the install pack in four
// ranged parts or one stream with its retries, the hand-over to the
// preloads or the extraction, and stopping everything when the user quits.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "UI/UIMainWindowEx.h"
#include "base/bind.h"
#include "base/message_loop.h"
#include "installer/previous_install.h"
#include "installer/system_access.h"
#include "installer/util/string_conv.h"
#include "net/reserve_file.h"
#include "net/retry_random.h"
#include "server/report_urls.h"
#include "settings/global.h"
#include "simlog/log.h"

namespace {

// File thread: the pack files go after a moment (the transfer that failed
// lets go of its file).
void DeletePackFilesLater(std::wstring path, std::wstring folder,
                          DWORD delay_ms) {
  // Blocks the file loop for delay_ms, so later file tasks wait behind this one.
  Sleep(delay_ms);
  installer::DeletePackFiles(path, folder);
}

}  // namespace

// --- package answer and range probe
// --------------------------------------------

void CWebGameWindowEx::OnPackageAnswerAccepted(const PackageStrings& strings) {
  // Every callback here returns early once closing_ is set, so answers arriving after a quit or a
  // fatal error start nothing.
  if (closing_) return;
  // The range probe's answer arrives in OnTestBreakPointComplete, which sets the downloadMode_
  // that StartPackDownload waits for.
  probe_.ReplaceFetcher(
      net::FetchRequest(strings.downloadUrl, net::kRangeProbe));
  probe_.fetcher->Start();
}

void CWebGameWindowEx::OnPackageAnswerFatal(int message_index) {
  errorMessage_ = Message(static_cast<installer::MessageId>(message_index));
  ShowFatalError(errorMessage_, installer::RunOutcome::kServerFailed);
}

void CWebGameWindowEx::OnGameCenterParamsReady(
    const server::GameCenterParams& params) {
  std::vector<std::string> refused;
  // Values that ApplyTo refuses are only logged, never added to launchParams_.
  params.ApplyTo(&launchParams_, &refused);
  for (const std::string& name : refused)
    QIV_LOG(true, "game center value %s refused: not one plain argument",
            name.c_str());
  QIV_DLOG("游戏中心的启动参数：%s", util::WideToAnsi(launchParams_).c_str());
}

void CWebGameWindowEx::OnTestBreakPointComplete(bool ok,
                                                net::FetchResultInfo* info) {
  if (closing_) return;
  // Weighs the probe's success and returned length against the announced g_package.fileSize and
  // the file URL.
  const installer::ProbeDecision decision = installer::DecideProbeResult(
      ok, info->length_or_position, g_package.fileSize, CGlobal::file_url());
  if (decision.fatal) {
    QIV_DLOG("The server returned an error, the file size is not consistent");
    errorMessage_ = Message(installer::MsgServerError);
    ShowFatalError(errorMessage_, installer::RunOutcome::kServerFailed);
    return;
  }
  if (decision.take_probe_length) {
    // Sixteen bytes hold any 32-bit unsigned value in decimal, which is at most 10 digits plus the
    // terminator.
    char size[16];
    std::snprintf(size, sizeof(size), "%u",
                  static_cast<unsigned>(info->length_or_position));
    // The size is kept as text; StartPackDownload parses it back with strtoul.
    g_package.fileSize = size;
  } else if (decision.download_mode == installer::kDownloadModeParts) {
    QIV_DLOG("Server supports multi-threaded download");
  }
  // Assigned only on the non-fatal path; StartPackDownload keeps polling while the mode is still
  // unknown.
  downloadMode_ = decision.download_mode;
}

// --- the start of the downloads
// --------------------------------------------------

void CWebGameWindowEx::BeginDownloads() {
  // The flag is set before CombineRealInstallPath, so a failure there is not retried by a second
  // call.
  if (downloadsBegun_ || closing_) return;
  downloadsBegun_ = true;
  QIV_DLOG("start to CombineRealInstallPath");
  if (!CombineRealInstallPath()) return;
  // The resource pack starts first and then downloads beside the install pack.
  DownLoadRcPackRC();
  installer::DeleteStaleBackupPack(installer::RealSystemAccess(),
                                   downloadFolder_);
  installStage_ = installer::StageDownloading;
  reports_.SendDownloadStartReport(g_package);
  StartPackDownload();
}

void CWebGameWindowEx::StartPackDownload() {
  if (closing_) return;
  if (downloadMode_ == installer::kDownloadModeUnknown) {
    // Delays on the UI loop are in microseconds, as the conversion from ms below shows. Polling
    // repeats until the probe sets a mode or closing_ stops it.
    g_ui_loop->PostDelayedTask(
        fastdelegate::Bind(this, &CWebGameWindowEx::StartPackDownload),
        kProbePollUs);
    return;
  }
  // downloadClockStarted_ marks downloadStartTime_ as valid for SendCancelReport.
  downloadStartTime_ = timeGetTime();
  downloadClockStarted_ = true;
  if (downloadMode_ == installer::kDownloadModeParts) {
    QIV_LOG(true, "Start Multi thread Download");
    const unsigned long size =
        std::strtoul(g_package.fileSize.c_str(), nullptr, 10);
    multiPart_->Begin(g_package.downloadUrl, installPackPath_,
                      static_cast<DWORD>(size));
    return;
  }
  QIV_LOG(true, "Single thread download start");
  // Only the single stream appends the signed parameters; the four-part path gets the bare URL.
  const std::string url =
      g_package.downloadUrl + "?" + CGlobal::GetSignedParams();
  fetchFile_.ReplaceFetcher(net::FetchRequest(url, installPackPath_));
  fetchFile_.fetcher->Start();
}

// --- single stream
// -----------------------------------------------------------------

void CWebGameWindowEx::OnFetchFileComplete(bool ok,
                                           net::FetchResultInfo* info) {
  if (closing_) return;
  if (ok) {
    QIV_DLOG("File download success");
    OnPackDownloaded();
    return;
  }
  QIV_DLOG("File download failed！");
  switch (installer::DecideSingleStreamFailure(info->error_code)) {
    case installer::SingleStreamFailure::kDiskFull:
      QIV_DLOG("Cause of failure:the space is suddenly not enough");
      // Set before the error is shown, so any pending retry and late callback return early. The
      // pack files and the folder are deleted after the delay.
      closing_ = true;
      g_file_loop->PostTask(
          fastdelegate::Bind(&DeletePackFilesLater, installPackPath_,
                             downloadFolder_, kFailedFileDeleteDelayMs));
      errorMessage_ = Message(installer::MsgDownloadDiskFull);
      ShowFatalError(errorMessage_, installer::RunOutcome::kDownloadFailed);
      return;
    case installer::SingleStreamFailure::kRetry: {
      ++fetchFile_.failure_count;
      // Only the failed file goes: the folder stays for the retry's new file
      // and for the resource pack downloading beside it.
      g_file_loop->PostTask(fastdelegate::Bind(&installer::DeleteFailedPackFile,
                                               installPackPath_,
                                               kFailedFileDeleteDelayMs));
      // The delay depends on whether this attempt made progress, on a server retry-after value and
      // on a random value. The int64 cast keeps ms × 1000 from overflowing 32 bits: 4,294,968 ms
      // would already pass 2^32 µs.
      const uint32_t delay_ms = singleBackoff_.NextDelayMs(
          info->progressed(), info->retry_after_ms, net::NextRetryRandom());
      QIV_DLOG("single stream retries in %lu ms (attempt %d)",
               static_cast<unsigned long>(delay_ms), singleBackoff_.attempt());
      g_ui_loop->PostDelayedTask(
          fastdelegate::Bind(this, &CWebGameWindowEx::RetrySingleDownload),
          static_cast<int64_t>(delay_ms) * 1000);
      return;
    }
  }
}

void CWebGameWindowEx::RetrySingleDownload() {
  if (closing_) return;
  QIV_DLOG("retry download");
  const std::string url =
      g_package.downloadUrl + "?" + CGlobal::GetSignedParams();
  // Each retry writes to a new path derived from the old one and the current time, so it does not
  // meet the failed file whose deletion is still pending.
  installPackPath_ = installer::RetryPackPath(
      installPackPath_, static_cast<long long>(time(nullptr)));
  fetchFile_.ReplaceFetcher(net::FetchRequest(url, installPackPath_));
  fetchFile_.fetcher->Start();
}

void CWebGameWindowEx::OnFetchFileProgress(float fraction) {
  if (closing_) return;
  SetProgress(installer::DownloadBarValue(fraction));
}

// --- four parts
// ----------------------------------------------------------------------

void CWebGameWindowEx::OnMultiPartProgress(float fraction, double bytes_done,
                                           DWORD total_bytes) {
  if (closing_) return;
  wchar_t text[64];
  // Dividing by 1048576 gives MiB to one decimal. For example, 5242880 of 10485760 bytes shows as
  // "5.0M/10.0M".
  std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%.1fM/%.1fM",
                bytes_done / 1048576.0, total_bytes / 1048576.0);
  progressLine_ = text;
  SetProgress(installer::DownloadBarValue(fraction));
}

void CWebGameWindowEx::OnMultiPartComplete() {
  if (closing_) return;
  OnPackDownloaded();
}

void CWebGameWindowEx::OnMultiPartReserveFailed() {
  if (closing_) return;
  errorMessage_ = Message(installer::MsgDiskSpace);
  ShowFatalError(errorMessage_, installer::RunOutcome::kDownloadFailed);
}

void CWebGameWindowEx::OnMultiPartFirstFailure(DWORD, float progress,
                                               bool slow) {
  // Only a slow first failure sends a log; the DWORD argument is ignored.
  if (slow)
    reports_.SendSlowDownloadLog(server::FormatSlowDownloadPercent(progress));
}

// --- the end of the install pack
// -----------------------------------------------------

void CWebGameWindowEx::OnPackDownloaded() {
  // preloadsStarted_ lets the preloads start only once. When they start, finishing is left to a
  // later call.
  if (!preloadsStarted_ && installer::ShouldStartPreloads(preloadList_)) {
    preloadsStarted_ = true;
    StartApkDownload(currentApk_);
    return;
  }
  FinishDownloads();
}

void CWebGameWindowEx::FinishDownloads() {
  packDownloaded_ = true;
  // The reported bytes are the four-part total plus preloadBytes_; a single stream contributes 0
  // of its own.
  const DWORD parts = downloadMode_ == installer::kDownloadModeParts
                          ? multiPart_->total_size()
                          : 0;
  if (!IsWindow() || !IsWindowEnabled(hwnd())) {
    // A dialog is open: the download-time report waits with the
    // extraction, measured up to now. Quitting drops it; continuing sends
    // it (CheckDownloadsComplete).
    downloadTimeOwed_ = true;
    // The elapsed time is frozen now, so time spent in the dialog is not counted.
    owedDownloadMs_ = timeGetTime() - downloadStartTime_;
    owedDownloadBytes_ = parts + preloadBytes_;
    return;
  }
  reports_.SendDownloadTimeReport(&downloadStartTime_, parts + preloadBytes_);
  installStage_ = installer::StageInstalling;
  CheckDownloadsComplete();
}

void CWebGameWindowEx::SendOwedDownloadTimeReport() {
  if (!downloadTimeOwed_) return;
  downloadTimeOwed_ = false;
  // Rebuilds the start time as now minus the owed duration, so the report measures the same span.
  // An owed 30000 ms sent a minute later still reports 30 s.
  downloadStartTime_ = timeGetTime() - owedDownloadMs_;
  reports_.SendDownloadTimeReport(&downloadStartTime_, owedDownloadBytes_);
}

// --- quitting
// -------------------------------------------------------------------------

void CWebGameWindowEx::SendCancelReport() {
  // Progress is reported only in four-part mode; a single stream sends 0.
  const float progress = downloadMode_ == installer::kDownloadModeParts
                             ? multiPart_->overallProgress()
                             : 0.0f;
  // Before the install pack started (the range probe not yet answered)
  // there is no download time: 0, not the time since the machine started.
  reports_.SendCancelReport(
      downloadClockStarted_ ? &downloadStartTime_ : nullptr, progress,
      g_package.fileSize);
}

void CWebGameWindowEx::DownLoadingAUserQuit() {
  QIV_DLOG("执行DownLoadingAUserQuit");
  // Every transfer is stopped or detached before the report senders are detached and the deletions
  // are queued.
  query_.Close();
  fetchFile_.DetachFetcher();
  multiPart_->Cancel();
  probe_.DetachFetcher();
  rcPack_.DetachFetcher();
  apk_.DetachFetcher();
  rcRetry_.Close();
  reports_.DetachAll();
  // The deletions run as exit tasks of the UI loop and cover both the install pack and the
  // resource pack together with the download folder.
  g_ui_loop->PostExitTask(fastdelegate::Bind(
      &installer::DeletePackFiles, installPackPath_, downloadFolder_));
  g_ui_loop->PostExitTask(fastdelegate::Bind(&installer::DeletePackFiles,
                                             rcPackPath_, downloadFolder_));
}
