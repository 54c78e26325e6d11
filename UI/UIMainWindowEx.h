// CWebGameWindowEx: the installer's main window and its controller.
//
// The window is a skinned main host (uikit::CTransWindowEx) built from
// "UIMAINWINDOW" (Chinese) or "ENGUIMAINWINDOW": a banner that drags the
// window and four pages in turn below it (main, custom, download,
// complete). The controller inside it carries one installation from the
// window's first showing to the launch of the emulator: system checks,
// package query, range probe, the install pack in four ranged parts or one
// stream, extraction on "file_thread", the hypervisor package, the install
// steps and the complete page.
//
// Code, one share per file:
//   UIMainWindowEx.cpp            the window: handlers, pages, drawing,
//                                 messages, the folder dialog
//   main_window_install.cpp       the install sequence and every close path
//   main_window_download.cpp      the download orchestration
//   main_window_resource_pack.cpp the resource pack: its download, its
//                                 preload list, the wait for it and
//                                 applying it to the installation
//   main_window_preload.cpp       the preload packages' downloads
//   main_window_unattended.cpp    the unattended run ("-silent:"): the
//                                 same sequence with the window hidden,
//                                 no dialog, the close from outside, the
//                                 time-out and the run's outcome
//
// Every page change writes the debug log line "page shown: <panel id>"; the
// notices write the lines of update_dialog.h.
//
// Threads: made, used and released on the UI thread. Tasks posted to
// "file_thread" hold a counted reference and post their result back; the
// window object is therefore destroyed on the UI thread when the last task
// that names it is gone. Members are touched on the UI thread only.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "UI/progress_pacer.h"
#include "UI/update_dialog.h"
#include "base/ref_counted.h"
#include "installer/account_plan.h"
#include "installer/download_rules.h"
#include "installer/install_sequence_rules.h"
#include "installer/messages.h"
#include "installer/pack_digest.h"
#include "installer/preload_list.h"
#include "installer/run_outcome.h"
#include "installer/single_download_failure.h"
#include "installer/unattended_rules.h"
#include "net/break_point_fetch_apk.h"
#include "net/break_point_fetch_rc_pack.h"
#include "net/fetch_delegates.h"
#include "net/fetch_file.h"
#include "net/multi_part_download.h"
#include "net/retry_rule.h"
#include "net/single_range_retry.h"
#include "net/test_break_point.h"
#include "server/package_query.h"
#include "server/report_sender.h"
#include "uikit/trans_window_ex.h"

namespace installer {
class ShortcutMaker;
}

class CWebGameWindowEx : public uikit::CTransWindowEx,
                         public base::RefCountedThreadSafe<CWebGameWindowEx>,
                         public PackageQuery::Delegate,
                         public net::MultiPartDownload::Delegate,
                         public net::FetchFileDelegate,
                         public net::TestBreakPointDelegate,
                         public net::BreakFetchRcPackDelegate,
                         public net::BreakFetchApkDelegate {
 public:
  // Delays of the sequence, in microseconds.
  static constexpr int64_t kDownloadUrlPollUs = 200000;
  static constexpr int64_t kProbePollUs = 200000;
  static constexpr int64_t kResourcePackPollUs = 400000;
  static constexpr DWORD kFailedFileDeleteDelayMs = 500;

  // UI thread; g_ui_loop, g_file_loop and g_io_loop must exist. The window
  // itself is made by CreateFromDescription.
  CWebGameWindowEx();

  // The display depth decides the opening animation (32 bits only); on any
  // other depth the shown hook never runs and the first click ends the
  // program with MsgTrueColor.
  void SetDisplayIs32Bit(bool is_32_bit);

  int installStage() const { return installStage_; }

  // An unattended run ("-silent:"), in place of ShowAnimated: the window
  // stays hidden (a hidden top-level window, so that "taskkill /PID" and
  // the end of the session reach it), and the installation runs by itself
  // with the value switches' folder and options, no dialog and no
  // agreement; it ends by closing the window. UI thread, once, after
  // CreateFromDescription and SetDisplayIs32Bit.
  void StartUnattended();

  // The process's exit code: the outcome's (installer::ExitCodeFor) for an
  // unattended run, installer::kWindowRunExitCode for a window run. UI
  // thread, once the window has closed.
  int ExitCode() const;

 protected:
  friend class base::RefCountedThreadSafe<CWebGameWindowEx>;
  ~CWebGameWindowEx() override;

  // --- the window (UIMainWindowEx.cpp) -------------------------------------
  void BindHandlers() override;
  void DrawBackground(HDC dc) override;
  // The frame, banner, logo and caption never change.
  bool FrameIsStatic() const override { return true; }
  bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam,
                     LRESULT* result) override;
  bool OnClose() override;
  // The main window is gone: every loop of the process ends with it,
  // however many modal loops are nested (they hand the quit on outwards).
  void OnDestroy() override;
  void OnShown() override;
  void OnBeforeShake() override;
  void OnAfterShake() override;
  void OnCheckPath(WPARAM value) override;

 private:
  // Window-level helpers (UIMainWindowEx.cpp). A missing control is skipped.
  void ShowControl(const wchar_t* id, bool show);
  void EnableControl(const wchar_t* id, bool enable);
  void SetControlTitle(const wchar_t* id, const std::wstring& text);
  void RepaintControl(const wchar_t* id);
  bool IsChecked(const wchar_t* id) const;
  std::wstring EditText(const wchar_t* id) const;
  void SetEditText(const wchar_t* id, const std::wstring& text);
  // The download page's progress: the bar's value and the line beside it
  // (the bytes so far). Each call updates the state at once; the screen
  // follows at most ten times a second, and only when what it shows
  // would change (progress_pacer.h).
  void SetProgress(float value);
  void SetProgressLine(const std::wstring& text);
  // Shows a page panel and logs "page shown: <id>".
  void ShowPage(const wchar_t* id);
  // Resizes the window (keeping its place) and so its layered surface.
  void ResizeWindow(int width, int height);
  // The message of `id` in the run's language.
  std::wstring Message(installer::MessageId id) const;

  // The progress's paced painting (SetProgress).
  ui::ProgressFrame CurrentProgressFrame() const;
  void OfferProgressFrame();
  void PaintDueProgress();
  void PaintProgress();

  // Handlers.
  int OnCloseClick();
  int OnMinimiseClick();
  int OnAgreementCheck();
  int OnAgreementLinkClick();
  int ShowCustomPage();
  int ShowMainPage();
  int SelectInstallFolder();
  int OnServiceLinkClick();
  int UpdatePathError();
  // The colour-depth test of the three first handlers: true when the
  // program is being ended with MsgTrueColor.
  bool EndIfColorDepthBad();
  // WM_SYSCOMMAND; true when the command is swallowed.
  bool OnSysCommand(WPARAM command);

  // --- the install sequence (main_window_install.cpp) ----------------------
  void OnWindowShown();
  // File thread: writes the probe's library into a fresh folder below
  // `parent` (util::ProbeLibrary), probes, removes the folder.
  void ProbeOpenGLOnFileThread(std::wstring parent);
  void OnOpenGLProbed(bool too_old);
  // File thread: the pack folder's layout (installer::ChoosePackFolder) and
  // its clean-up at exit; OnDownloadPathsReady on the UI thread, or, when no
  // layout free of links could be had, MsgCouldNotInstall with nothing made.
  void PrepareDownloadPathsOnFileThread(std::wstring local_appdata);
  void OnDownloadPathsReady(installer::DownloadPaths paths);
  void StartQueryJson();
  int OnInstallClick();
  int OnInstallNowClick();
  void StartInstall();
  void WaitForDownloadUrl();
  // false (after the notice) when the install folder is unusable.
  bool CombineRealInstallPath();
  // Any thread. Whether a folder or file on the way to `install_dir` below
  // the root a normal user may control (installer::LinkCheckRoot) is a
  // link: this process runs elevated, and a junction planted there would
  // carry the extraction, the resource pack and the folder grant to any
  // folder of the machine. Such a folder is unusable.
  static bool InstallFolderPassesLink(const std::wstring& install_dir);
  void CheckDownloadsComplete();
  void ExtractInstallPack();
  // File thread: holds the pack and checks it against `digest` (the
  // answer's "fileSha256"; empty: not checked) before anything is
  // extracted, and keeps it held until the extraction has ended. A pack
  // that differs ends with kExtractPackNotAuthentic, one that cannot be
  // read with 1.
  void ExtractOnFileThread(std::wstring pack, std::wstring folder,
                           std::string digest);
  void OnExtractResult(bool ok, int code, DWORD start_time);
  void InstallHypervisorOnFileThread(std::wstring install_dir,
                                     bool is_64bit_os);
  void OnHypervisorProgress(float value);
  void FinishInstall();
  int LaunchEmulator();
  // A close request; `*swallow` tells the system command whether the
  // default handling must not see it.
  void OnCloseRequest(installer::CloseSource source, bool* swallow);
  void CloseNow();
  void HideForExit();
  // A fatal failure: the notice, then WM_CLOSE. Over an open dialog the
  // notice takes that dialog's place: the dialog closes as declined, and
  // RunDialog shows the notice once its loop has returned. `outcome` is
  // the run's (the first failure's, when several come).
  void ShowFatalError(const std::wstring& text, installer::RunOutcome outcome);
  void ShowNoticeThenClose(const std::wstring& text);
  // Every dialog of the window runs through these, registered in
  // openDialog_. The dialog's result, or kDialogReplaced when a fatal
  // notice took its place: the notice has then been shown and the window
  // is closing, and the caller does nothing more.
  static constexpr int kDialogReplaced = -1;
  int RunDialog(ui::DialogMode mode, const std::wstring& text);
  int RunAgreement();
  // After a dialog returned: the notice that replaced it, if any.
  bool ShowReplacingNotice();
  // errorMessage/errorKind from a failed check, the report, the notice.
  void FailWith(installer::MessageId message, const std::string& kind,
                installer::RunOutcome outcome);
  // WM_CLOSE to the window. An unattended run posts it behind the tasks
  // queued so far (PostCloseMessage): its last log lines travel as tasks,
  // and the window's close ends the UI loop.
  void PostClose();
  void PostCloseMessage();
  // A previous installation with data in bin\KalmorVMS (sets
  // oldDataExists_), and its deletion (the emulator's processes ended
  // first).
  bool PreviousInstallHasData();
  void DeleteOldData();

  // --- the download orchestration (main_window_download.cpp) ---------------
  void BeginDownloads();
  void StartPackDownload();
  void RetrySingleDownload();
  // The install pack is complete: the preloads when their list is ready,
  // else FinishDownloads.
  void OnPackDownloaded();
  // Every download is done: packDownloaded, and, with no modal dialog
  // open, the download-time report and the extraction.
  void FinishDownloads();
  // The download-time report of a download that finished behind a dialog,
  // once the user continued; nothing when none is owed.
  void SendOwedDownloadTimeReport();
  void DownLoadingAUserQuit();
  void SendCancelReport();

  // --- the resource pack (main_window_resource_pack.cpp) ---------------------
  void DownLoadRcPackRC();
  void ReserveRcPackOnFileThread(std::wstring path, std::string size_text);
  void OnRcPackReserved(bool reserved, DWORD size);
  // File thread: unpacks the downloaded pack into `bin` (installDir\bin),
  // after any extraction queued before it; the result goes to
  // OnRcPackUnpacked, which marks the pack as there (rcPackDownloaded) and
  // reads its preload list from bin\conf.ini. A pack that cannot be
  // unpacked, or has no conf.ini, leaves the list not ready.
  // The pack is held and checked against `digest` ("rcFileSha256") first:
  // one that differs, or cannot be read, is not unpacked, and there is then
  // no resource pack (rcPackFailed, as for a 404).
  void UnpackRcPackOnFileThread(std::wstring pack, std::wstring install_dir,
                                std::string digest);
  void OnRcPackUnpacked(installer::DigestCheck check, bool unpacked,
                        std::wstring bin);
  void ReadPreloadList(bool unpacked, const std::wstring& bin);
  // Posted by the hypervisor step: waits (400 ms steps, MsgDownloadingApk
  // shown once) for the resource pack, applies it when it came whole and
  // no preload failed to start, then FinishInstall.
  void WaitForResourcePack();
  void ApplyResourcePack();

  // --- the preload packages (main_window_preload.cpp) ----------------------
  // Package `index` (0-based): fetched, or skipped (logged) when its record
  // is unusable; past the last one, FinishPreloads.
  void StartApkDownload(int index);
  // File thread: creates the package's file at its full size.
  void CreateApkFile(std::wstring path, DWORD size, int index);
  void StartApkFetch(bool created, std::wstring path, DWORD size, int index);
  // File thread: a package left out removes its partial file.
  static void DeleteApkFile(std::wstring path);
  // File thread: a fetched package is held and checked against `digest`
  // (its "sha256"; empty: not checked); one that differs or cannot be read
  // is deleted. OnApkChecked (UI thread) keeps the hold in heldPreloads_
  // until the packages are copied into place, or marks apkDownloadFailed.
  void CheckApkOnFileThread(std::wstring path, std::string digest, int index);
  void OnApkChecked(bool ok, std::shared_ptr<util::HeldFile> held, int index);
  void FinishPreloads();

  // --- the unattended run (main_window_unattended.cpp) ---------------------
  // After the OpenGL probe answered: the old data, then StartInstall.
  void ContinueUnattended();
  // WM_CLOSE or WM_ENDSESSION from outside (`what` names it in the log).
  void OnUnattendedCloseRequest(const char* what);
  // WM_ENDSESSION (the session ends): the close request, then the run's
  // end waited for and the packs deleted before the message returns, after
  // which the system ends the process.
  void EndWithTheSession();
  // The run's end, waited for with the UI loop's tasks running in a layer
  // (at most `limit_us`).
  void WaitForRunEnd(int64_t limit_us);
  // Every second while the query or the download runs: the time-out.
  void WatchUnattendedWait();
  // The notice a window run would show, written to the log instead.
  void LogUnattendedNotice(const std::wstring& text);
  // Records the outcome and writes the run's last line.
  void SetUnattendedOutcome(installer::RunOutcome outcome);
  // The installation finished: the emulator started with "-launch:1"
  // (unless a close came meanwhile), the window closed.
  void FinishUnattended();
  // The window's messages of an unattended run; true when handled.
  bool HandleUnattendedMessage(UINT message, WPARAM wparam, LRESULT* result);

  // PackageQuery::Delegate
  void OnPackageAnswerAccepted(const PackageStrings& strings) override;
  void OnPackageAnswerFatal(int message_index) override;
  void OnGameCenterParamsReady(const server::GameCenterParams& params) override;
  // net::MultiPartDownload::Delegate
  void OnMultiPartProgress(float fraction, double bytes_done,
                           DWORD total_bytes) override;
  void OnMultiPartComplete() override;
  void OnMultiPartReserveFailed() override;
  void OnMultiPartFirstFailure(DWORD elapsed_ms, float progress,
                               bool slow) override;
  // net::FetchFileDelegate
  void OnFetchFileComplete(bool ok, net::FetchResultInfo* info) override;
  void OnFetchFileProgress(float fraction) override;
  // net::TestBreakPointDelegate
  void OnTestBreakPointComplete(bool ok, net::FetchResultInfo* info) override;
  // net::BreakFetchRcPackDelegate
  void OnRcPackFetchComplete(bool ok, net::FetchResultInfo* info,
                             net::CBreakPointFetchRcPack* fetch) override;
  // net::BreakFetchApkDelegate
  void OnApkFetchComplete(bool ok, net::FetchResultInfo* info,
                          net::CBreakPointFetchApk* fetch) override;
  void OnApkFetchProgress(float fraction) override;

  // --- state ----------------------------------------------------------------
  // The unattended run: its account's plan, its outcome so far (a run that
  // ends without one was ended from outside), whether a close from outside
  // is held until the installation ends, whether the window's own WM_CLOSE
  // has been posted.
  const bool unattended_;
  const installer::AccountPlan accountPlan_;
  installer::RunOutcome outcome_ = installer::RunOutcome::kCancelled;
  bool unattendedContinued_ = false;
  bool closeHeld_ = false;
  bool closePosted_ = false;
  installer::StallWatch stallWatch_;

  UINT taskbarButtonCreated_ = 0;
  bool displayIs32Bit_ = false;
  int messageLanguage_ = installer::kLanguageEnglish;

  int installStage_ = installer::StageIdle;
  bool packDownloaded_ = false;
  bool closing_ = false;
  bool rcPackDownloaded_ = false;
  bool rcPackFailed_ = false;
  bool apkDownloadFailed_ = false;
  bool rcShortcutCreated_ = false;
  bool rcNeedMulti_ = false;
  bool oldDataExists_ = false;
  bool colorDepthBad_ = true;
  bool shownInitDone_ = false;
  bool extractionStarted_ = false;
  bool finishStarted_ = false;
  bool downloadingApkShown_ = false;
  bool fatalShown_ = false;
  // The dialog open over the window, and the fatal notice waiting for it to
  // close.
  ui::OpenDialogSlot openDialog_;
  bool noticeWaiting_ = false;
  std::wstring waitingNotice_;
  // The download page's status lines, hidden while the window shakes so
  // that the red try-shutdown line in their place shows.
  static constexpr const wchar_t* kStatusLines[2] = {L"id_static_installing",
                                                     L"id_static_downing"};
  bool shakeHidStatus_ = false;
  bool statusLineWasVisible_[2] = {false, false};
  DWORD extractStartTime_ = 0;
  // The progress's state, what of it was last painted, and when.
  float progressValue_ = 0.0f;
  std::wstring progressLine_;
  std::wstring progressLinePainted_;
  ui::ProgressPacer progressPacer_;
  std::wstring errorMessage_;
  std::string errorKind_;
  std::string gameId_;
  bool gameIdFlag_ = false;

  // The preload packages: the list read from the resource pack (freed when
  // the last package is done), the package being fetched, the bytes of the
  // packages started (for the download-time report).
  installer::PreloadList preloadList_;
  int currentApk_ = 0;
  // Where the resource pack and the current preload package last made
  // progress; a minute without (stallLimitMs_) gives them up.
  installer::ProgressMark rcPackMark_;
  installer::ProgressMark apkMark_;
  uint32_t stallLimitMs_ = installer::kOptionalDownloadStallMs;
  bool preloadsStarted_ = false;
  DWORD preloadBytes_ = 0;
  DWORD currentApkSize_ = 0;
  std::wstring currentApkPath_;
  // The checked preload packages, held so that nobody swaps them before
  // they are copied into place (ApplyResourcePack); released then, when
  // the installation finishes without them, and at exit. UI thread.
  std::vector<std::shared_ptr<util::HeldFile>> heldPreloads_;

  int downloadMode_ = installer::kDownloadModeUnknown;
  DWORD downloadStartTime_ = 0;
  // downloadStartTime_ holds the install pack's start (StartPackDownload).
  bool downloadClockStarted_ = false;
  // The download finished while a dialog was open: its duration and bytes
  // for the report that goes out when the installation continues.
  bool downloadTimeOwed_ = false;
  DWORD owedDownloadMs_ = 0;
  DWORD owedDownloadBytes_ = 0;
  bool downloadsBegun_ = false;

  // Paths of the run.
  std::wstring installDir_;
  std::wstring installPackPath_;
  std::wstring downloadFolder_;
  std::wstring rcPackPath_;
  std::wstring apkFolder_;
  std::wstring managerDataDir_;
  std::wstring previousInstallPath_;
  bool is64BitOS_ = false;
  std::wstring launchParams_;
  // The install folder was there before this installation made it
  // (CombineRealInstallPath); it is then granted only when it holds the
  // previous installation.
  bool installFolderExisted_ = false;

  // Transfers and reports, each with this window as its delegate.
  std::string version_;
  PackageQuery query_;
  ReportSender reports_;
  net::CTestBreakPoint probe_;
  net::CFetchFile fetchFile_;
  // The single stream's retries (net/retry_rule.h).
  net::RetryBackoff singleBackoff_;
  net::CBreakPointFetchRcPack rcPack_;
  net::CBreakPointFetchApk apk_;
  net::SingleRangeRetry rcRetry_;
  std::unique_ptr<net::MultiPartDownload> multiPart_;
};
