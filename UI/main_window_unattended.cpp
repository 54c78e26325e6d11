// The unattended share of CWebGameWindowEx ("-silent:"): the same sequence
// as a window run, with the window never shown. Where the window would wait
// for a click it goes on by itself (the folder and the options come from
// the value switches, the agreement counts as accepted); where it would ask
// (the old data) the switches answer; a notice is written to the log and
// ends the run. The run's outcome becomes the process's exit code
// (installer/run_outcome.h).
//
// The window is a hidden top-level window: "taskkill /PID" (which posts
// WM_CLOSE to a process's top-level windows) and the end of the session
// reach it. Before the extraction such a request cancels as Quit does on
// the window; from the extraction on it is held until the installation
// ends.
#include <windows.h>

#include "UI/UIMainWindowEx.h"
#include "base/bind.h"
#include "base/layer_loop.h"
#include "base/message_loop.h"
#include "installer/download_rules.h"
#include "installer/util/file_util.h"
#include "installer/util/string_conv.h"
#include "net/received_bytes.h"
#include "settings/global.h"
#include "simlog/log.h"

namespace {

// How often the time-out looks at the run.
constexpr int64_t kWaitWatchUs = 1000000;

// WM_ENDSESSION waits this long at most for the run's end (an installation
// held until it ends included): the session ends regardless, and the
// system ends a process that holds it up.
constexpr int64_t kSessionEndWaitUs = 600000000;

const char* OptionText(bool on) { return on ? "1" : "0"; }

void QuitWaitFor(HWND window) { base::LayerLoop::Quit(window); }

// How long the end of the session waits for the packs to be deleted: well
// within the few seconds Windows gives a program before it tells the user
// that the program holds the shutdown up.
constexpr DWORD kPackDeleteWaitMs = 1500;
constexpr DWORD kPackDeleteRetryMs = 100;

}  // namespace

void CWebGameWindowEx::StartUnattended() {
  const settings::ValueSwitches& switches = CGlobal::switches();
  // The process id lets a script end the run ("taskkill /PID").
  QIV_LOG(true,
          "unattended run (process %lu): folder %s, desktop %s, taskbar %s, "
          "autorun %s, account %s, time-out %u s",
          GetCurrentProcessId(), util::WideToAnsi(installDir_).c_str(),
          OptionText(IsChecked(L"id_checkbox_shortcut")),
          OptionText(IsChecked(L"id_checkbox_easymenu")),
          OptionText(IsChecked(L"id_checkbox_autorun")),
          installer::AccountKindName(installer::CurrentAccountKind()),
          switches.timeout_seconds);
  // As on the window, a display that is not at 32 bits ends the run before
  // anything is asked of the server.
  if (!displayIs32Bit_) {
    FailWith(installer::MsgTrueColor, "32True Color",
             installer::RunOutcome::kRequirementFailed);
    return;
  }
  OnWindowShown();
  WatchUnattendedWait();
}

void CWebGameWindowEx::ContinueUnattended() {
  if (closing_ || fatalShown_ || unattendedContinued_) return;
  unattendedContinued_ = true;
  if (PreviousInstallHasData()) {
    if (!CGlobal::switches().delete_old_data) {
      // What the old-data dialog would have asked, answered "keep": the
      // run ends and changes nothing.
      LogUnattendedNotice(Message(installer::MsgDeleteOldData));
      QIV_LOG(true, "unattended run: old data kept (no -deleteOldData:1)");
      SetUnattendedOutcome(installer::RunOutcome::kOldDataKept);
      CloseNow();
      return;
    }
    QIV_LOG(true, "unattended run: old data deleted (-deleteOldData:1)");
    DeleteOldData();
  }
  ShowControl(L"id_panel_main", false);
  QIV_DLOG("unattended install starts");
  StartInstall();
}

bool CWebGameWindowEx::HandleUnattendedMessage(UINT message, WPARAM wparam,
                                               LRESULT* result) {
  switch (message) {
    case WM_CLOSE:
      // The window's own close goes on to the default handling.
      if (closePosted_) return false;
      OnUnattendedCloseRequest("WM_CLOSE");
      *result = 0;
      return true;
    case WM_QUERYENDSESSION:
      *result = TRUE;
      return true;
    case WM_ENDSESSION:
      if (wparam) EndWithTheSession();
      *result = 0;
      return true;
    default:
      return false;
  }
}

void CWebGameWindowEx::OnUnattendedCloseRequest(const char* what) {
  if (closing_ || fatalShown_ || closePosted_) return;
  switch (installer::DecideUnattendedClose(installStage_)) {
    case installer::UnattendedClose::kEndNow:
      QIV_LOG(true, "unattended run: %s before the download: cancelled", what);
      SetUnattendedOutcome(installer::RunOutcome::kCancelled);
      CloseNow();
      return;
    case installer::UnattendedClose::kCancelDownloads:
      QIV_LOG(true, "unattended run: %s during the download: cancelled", what);
      SetUnattendedOutcome(installer::RunOutcome::kCancelled);
      SendCancelReport();
      DownLoadingAUserQuit();
      closing_ = true;
      PostClose();
      return;
    case installer::UnattendedClose::kHold:
      if (!closeHeld_)
        QIV_LOG(true, "unattended run: %s held until the installation ends",
                what);
      closeHeld_ = true;
      return;
  }
}

void CWebGameWindowEx::EndWithTheSession() {
  OnUnattendedCloseRequest("WM_ENDSESSION");
  WaitForRunEnd(kSessionEndWaitUs);
  // The exit tasks would delete the packs once the UI loop has ended, but
  // the system ends the process when this message returns: they go now. A
  // file a cut-off transfer still holds is left to the next start of
  // Windows (DeleteFileForce), and so is the folder then.
  const DWORD start = GetTickCount();
  do {
    installer::DeletePackFiles(installPackPath_, downloadFolder_);
    installer::DeletePackFiles(rcPackPath_, downloadFolder_);
    if (downloadFolder_.empty() || !util::PathExists(downloadFolder_)) return;
    Sleep(kPackDeleteRetryMs);
  } while (GetTickCount() - start < kPackDeleteWaitMs);
  MoveFileExW(downloadFolder_.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

void CWebGameWindowEx::WaitForRunEnd(int64_t limit_us) {
  // A layer of the UI loop runs its tasks (the cancel, the extraction's
  // result, the close) until the window's destruction quits every layer
  // (OnDestroy), or the limit's task quits this one. The WM_QUIT of the
  // destruction is left for the UI loop.
  if (!IsWindow()) return;
  base::scoped_refptr<CWebGameWindowEx> keep(this);
  const HWND window = hwnd();
  g_ui_loop->PostDelayedTask(fastdelegate::Bind(&QuitWaitFor, window),
                             limit_us);
  base::LayerLoop::RunUntilQuit(window);
}

void CWebGameWindowEx::WatchUnattendedWait() {
  if (closing_ || fatalShown_ || installStage_ >= installer::StageInstalling)
    return;
  const installer::WaitVerdict verdict = stallWatch_.Observe(
      installer::WaitPhaseOf(!g_package.downloadUrl.empty(), packDownloaded_),
      net::ReceivedBytes(), timeGetTime());
  switch (verdict) {
    case installer::WaitVerdict::kGoOn:
      g_ui_loop->PostDelayedTask(
          fastdelegate::Bind(this, &CWebGameWindowEx::WatchUnattendedWait),
          kWaitWatchUs);
      return;
    case installer::WaitVerdict::kQueryUnanswered:
      QIV_LOG(true,
              "unattended run: the package query was not answered "
              "within %u s",
              stallWatch_.idle_ms() / 1000);
      fatalShown_ = true;
      SetUnattendedOutcome(installer::RunOutcome::kServerFailed);
      CloseNow();
      return;
    case installer::WaitVerdict::kDownloadStalled:
      QIV_LOG(true,
              "unattended run: no byte arrived for %u s: the download "
              "is given up",
              stallWatch_.idle_ms() / 1000);
      fatalShown_ = true;
      SetUnattendedOutcome(installer::RunOutcome::kDownloadFailed);
      DownLoadingAUserQuit();
      CloseNow();
      return;
  }
}

void CWebGameWindowEx::LogUnattendedNotice(const std::wstring& text) {
  QIV_LOG(true, "unattended notice: %s", util::WideToAnsi(text).c_str());
}

void CWebGameWindowEx::SetUnattendedOutcome(installer::RunOutcome outcome) {
  outcome_ = outcome;
  QIV_LOG(true, "unattended run ends: %s, exit code %d",
          installer::RunOutcomeName(outcome), installer::ExitCodeFor(outcome));
}

void CWebGameWindowEx::FinishUnattended() {
  SetUnattendedOutcome(installer::RunOutcome::kInstalled);
  if (CGlobal::switches().launch && !closeHeld_) {
    LaunchEmulator();
    return;
  }
  if (CGlobal::switches().launch)
    QIV_LOG(true,
            "unattended run: the emulator is not started (a close "
            "came meanwhile)");
  CloseNow();
}

int CWebGameWindowEx::ExitCode() const {
  return unattended_ ? installer::ExitCodeFor(outcome_)
                     : installer::kWindowRunExitCode;
}
