// The install-sequence share of CWebGameWindowEx: the window-shown
// initialisation, both install handlers, the folder of the installation,
// extraction on "file_thread", the hypervisor package, the wait for the
// resource pack, the install steps, the launch, and every close path.
#include <windows.h>

#include <objbase.h>
#include <shlwapi.h>

#include <cstdio>
#include <ctime>

#include "UI/UIMainWindowEx.h"
#include "UI/update_dialog.h"
#include "base/bind.h"
#include "base/message_loop.h"
#include "installer/emulator_processes.h"
#include "installer/extract_7z.h"
#include "installer/finish_plan.h"
#include "installer/hypervisor_package.h"
#include "installer/install_layout.h"
#include "installer/install_registry.h"
#include "installer/install_steps.h"
#include "installer/medium_integrity.h"
#include "installer/opengl_probe.h"
#include "installer/pack_folder_choice.h"
#include "installer/previous_install.h"
#include "installer/shortcut_maker.h"
#include "installer/system_access.h"
#include "installer/system_checks.h"
#include "installer/util/file_util.h"
#include "installer/util/glut_library.h"
#include "installer/util/path_confinement.h"
#include "installer/util/string_conv.h"
#include "installer/util/windows_version.h"
#include "settings/global.h"
#include "simlog/log.h"

namespace {

using installer::CloseAction;

std::string Ansi(const std::wstring& text) { return util::WideToAnsi(text); }

// File thread: the install folder and its parents.
void CreateInstallFolder(std::wstring folder) {
  util::CreateParentFolders(folder.c_str());
}

}  // namespace

bool CWebGameWindowEx::InstallFolderPassesLink(
    const std::wstring& install_dir) {
  const std::wstring full = util::FullPathOf(install_dir);
  const std::wstring root = installer::LinkCheckRoot(
      full, util::WithoutTrailingSeparators(
                util::FullPathOf(CGlobal::startup().default_root)));
  return full.empty() || root.empty() || util::HasLinkBelow(root, full);
}

// --- window shown
// --------------------------------------------------------------

void CWebGameWindowEx::OnWindowShown() {
  if (shownInitDone_) return;
  shownInitDone_ = true;
  colorDepthBad_ = false;
  ShowPage(L"id_panel_main");

  const std::wstring local_appdata = CGlobal::startup().local_appdata;
  installer::CheckFailure failure;
  if (!installer::CheckSystemRequirements(installer::RealSystemAccess(),
                                          local_appdata, &failure, nullptr)) {
    FailWith(failure.message, failure.kind,
             installer::RunOutcome::kRequirementFailed);
  } else {
    g_file_loop->PostTask(
        fastdelegate::Bind(this, &CWebGameWindowEx::ProbeOpenGLOnFileThread,
                           util::ProbeFolderParent()));

    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    gameId_ = installer::GameIdFromFileName(util::FileNameOf(module));
    gameIdFlag_ = !gameId_.empty();
    if (gameIdFlag_) query_.SetGameCenterQuery(gameId_, CGlobal::file_url());

    installer::PreviousInstall previous;
    if (!installer::DetectPreviousInstall(installer::RealSystemAccess(),
                                          &previous, &failure)) {
      FailWith(failure.message, failure.kind,
               installer::RunOutcome::kRequirementFailed);
    } else {
      previousInstallPath_ = previous.path;
      is64BitOS_ = previous.is_64bit_os;
      if (!previousInstallPath_.empty()) {
        EnableControl(L"id_userinstall", false);
        SetControlTitle(L"id_install", Message(installer::MsgOverwriteInstall));
        RepaintControl(L"id_install");
      }
      g_file_loop->PostTask(fastdelegate::Bind(
          this, &CWebGameWindowEx::PrepareDownloadPathsOnFileThread,
          local_appdata));
    }
  }
}

void CWebGameWindowEx::ProbeOpenGLOnFileThread(std::wstring parent) {
  // The library goes into a folder made for the probe alone, never the
  // current folder (which may hold a glut32.dll of its own, and which other
  // users may write), and is removed with its folder once freed.
  installer::OpenGlProbeResult result;
  {
    util::ProbeLibrary library;
    if (library.Create(parent))
      result = installer::ProbeOpenGL(
          library.library_path(),
          unattended_ ? installer::OpenGlProbeWindow::kHidden
                      : installer::OpenGlProbeWindow::kGlutWindow);
    else
      QIV_DLOG("OpenGL probe library not written below %s",
               Ansi(parent).c_str());
  }
  // Always answered on the UI thread: the reference this task holds then
  // moves to the UI loop, so the window is never released on this thread.
  g_ui_loop->PostTask(fastdelegate::Bind(
      this, &CWebGameWindowEx::OnOpenGLProbed, result.too_old));
}

void CWebGameWindowEx::OnOpenGLProbed(bool too_old) {
  if (too_old && accountPlan_.opengl_failure_ends_run) {
    const installer::CheckFailure failure = installer::OpenGlFailure();
    FailWith(failure.message, failure.kind,
             installer::RunOutcome::kRequirementFailed);
    return;
  }
  // Under the system account the probe sees no user's graphics driver.
  if (too_old)
    QIV_LOG(true,
            "OpenGL probe: too old, which does not stop an unattended "
            "run under the system account");
  if (unattended_) ContinueUnattended();
}

void CWebGameWindowEx::PrepareDownloadPathsOnFileThread(
    std::wstring local_appdata) {
  const long long first = static_cast<long long>(time(nullptr));
  const long long second = static_cast<long long>(time(nullptr));
  // Any user may plant a junction as the pack folder (or its apkpack): the
  // packs then go below a fresh folder this process makes for itself, and
  // never through the link.
  installer::RealPackFolderAccess access;
  const installer::PackFolderChoice choice =
      installer::ChoosePackFolder(&access, local_appdata, first, second);
  if (!choice.usable) {
    QIV_LOG(true, "pack folder unusable, it passes a link: %s",
            Ansi(local_appdata).c_str());
    g_ui_loop->PostTask(fastdelegate::Bind(
        this, &CWebGameWindowEx::FailWith, installer::MsgCouldNotInstall,
        std::string(), installer::RunOutcome::kInstallFailed));
    return;
  }
  const installer::DownloadPaths& paths = choice.paths;
  util::CreateParentFolders(paths.download_folder.c_str());
  util::CreateParentFolders(paths.apk_folder.c_str());
  // Whatever the outcome of the run, the packs go when the file thread ends.
  g_file_loop->PostExitTask(fastdelegate::Bind(&installer::DeletePackFiles,
                                               paths.install_pack_path,
                                               choice.cleanup_folder));
  g_ui_loop->PostTask(
      fastdelegate::Bind(this, &CWebGameWindowEx::OnDownloadPathsReady, paths));
}

void CWebGameWindowEx::OnDownloadPathsReady(installer::DownloadPaths paths) {
  managerDataDir_ = paths.manager_data_dir;
  downloadFolder_ = paths.download_folder;
  installPackPath_ = paths.install_pack_path;
  rcPackPath_ = paths.rc_pack_path;
  apkFolder_ = paths.apk_folder;
  StartQueryJson();
}

void CWebGameWindowEx::StartQueryJson() {
  if (closing_) return;
  query_.StartQueryJson();
}

// --- install handlers
// ------------------------------------------------------------

bool CWebGameWindowEx::PreviousInstallHasData() {
  if (!previousInstallPath_.empty()) {
    const std::wstring old_data = previousInstallPath_ + L"\\bin\\KalmorVMS";
    oldDataExists_ = PathIsDirectoryW(old_data.c_str()) &&
                     !PathIsDirectoryEmptyW(old_data.c_str());
  }
  return oldDataExists_;
}

void CWebGameWindowEx::DeleteOldData() {
  installer::KillEmulatorProcesses(installer::RealSystemAccess());
  util::DeleteFolderTree(previousInstallPath_);
}

int CWebGameWindowEx::OnInstallClick() {
  if (EndIfColorDepthBad()) return 0;
  if (installStage_ != installer::StageIdle || downloadsBegun_) return 0;
  if (PreviousInstallHasData()) {
    const int answer =
        RunDialog(ui::ModeOldData, Message(installer::MsgDeleteOldData));
    if (answer == kDialogReplaced) return 0;
    if (answer == 0) {
      QIV_DLOG("User click Cancel delete old data");
      return 0;
    }
    QIV_DLOG("User click delete old data");
    DeleteOldData();
  }
  ShowControl(L"id_panel_main", false);
  QIV_DLOG("User click to install immediately");
  StartInstall();
  return 0;
}

int CWebGameWindowEx::OnInstallNowClick() {
  if (installStage_ != installer::StageIdle || downloadsBegun_) return 0;
  installDir_ =
      installer::CustomInstallFolder(EditText(L"id_edit_installpath"));
  QIV_DLOG("Custom install path");
  ShowControl(L"id_panel_userdef", false);
  StartInstall();
  return 0;
}

void CWebGameWindowEx::StartInstall() {
  ResizeWindow(492, 402);
  ShowControl(L"id_panel_download", true);
  ShowControl(L"id_static_installing", false);
  ShowPage(L"id_panel_download");
  if (g_package.downloadUrl.empty()) {
    g_ui_loop->PostDelayedTask(
        fastdelegate::Bind(this, &CWebGameWindowEx::WaitForDownloadUrl),
        kDownloadUrlPollUs);
    return;
  }
  BeginDownloads();
}

void CWebGameWindowEx::WaitForDownloadUrl() {
  if (closing_) return;
  if (g_package.downloadUrl.empty()) {
    QIV_LOG(true, "Download URL Empty");
    g_ui_loop->PostDelayedTask(
        fastdelegate::Bind(this, &CWebGameWindowEx::WaitForDownloadUrl),
        kDownloadUrlPollUs);
    return;
  }
  BeginDownloads();
}

bool CWebGameWindowEx::CombineRealInstallPath() {
  QIV_DLOG("释放路径拼装之前：%s", Ansi(installDir_).c_str());
  const std::wstring dir_name = util::AnsiToWide(g_package.dirName);
  if (!previousInstallPath_.empty()) {
    // An installation over a previous one goes into that folder: the
    // resource pack's first unpacking and the folder creation below go
    // there too, and no empty product folder is left in the default place.
    installDir_ = previousInstallPath_;
  } else {
    installDir_ = installer::CombineInstallFolder(installDir_, dir_name);
    if (!dir_name.empty())
      QIV_DLOG("服务端返回DirName：%s", g_package.dirName.c_str());
    else
      QIV_DLOG("自定义DirName：%s", "Qiv");
  }
  QIV_DLOG("释放目录：%s", Ansi(installDir_).c_str());
  if (InstallFolderPassesLink(installDir_)) {
    QIV_LOG(true, "install folder unusable, it passes a link: %s",
            Ansi(installDir_).c_str());
    FailWith(installer::MsgCouldNotInstall, std::string(),
             installer::RunOutcome::kInstallFailed);
    return false;
  }
  installFolderExisted_ = util::IsExistingFolder(installDir_);
  g_file_loop->PostTask(
      fastdelegate::Bind(&CreateInstallFolder, installDir_ + L"\\"));
  return true;
}

// --- extraction and install steps
// --------------------------------------------------

void CWebGameWindowEx::CheckDownloadsComplete() {
  if (closing_ || !IsWindow()) return;
  if (!installer::ShouldStartExtraction(packDownloaded_,
                                        IsWindowEnabled(hwnd()) != FALSE,
                                        extractionStarted_))
    return;
  extractionStarted_ = true;
  SendOwedDownloadTimeReport();
  installStage_ = installer::StageInstalling;
  ShowControl(L"id_static_downing", false);
  ShowControl(L"id_static_installing", true);
  ShowControl(L"id_static_downing_size", false);
  RepaintControl(L"id_static_downing_size");
  Invalidate(true);
  ExtractInstallPack();
}

void CWebGameWindowEx::ExtractInstallPack() {
  if (!previousInstallPath_.empty()) installDir_ = previousInstallPath_;
  g_file_loop->PostTask(
      fastdelegate::Bind(this, &CWebGameWindowEx::ExtractOnFileThread,
                         installPackPath_, installDir_, g_package.fileSha256));
}

void CWebGameWindowEx::ExtractOnFileThread(std::wstring pack,
                                           std::wstring folder,
                                           std::string digest) {
  installer::KillEmulatorProcesses(installer::RealSystemAccess());
  const DWORD start = timeGetTime();
  QIV_DLOG("Start Extract File");
  QIV_DLOG("Extract file path:%s, install path%s", Ansi(pack).c_str(),
           Ansi(folder).c_str());
  // The pack lies in a folder the user can write: it is held from the
  // check to the end of the extraction, so the bytes checked are the bytes
  // extracted.
  util::HeldFile held;
  const installer::DigestCheck check =
      installer::HoldAndCheckDigest(pack, digest, "install pack", &held);
  if (check != installer::DigestCheck::kMatch) {
    held.Release();
    const int code = check == installer::DigestCheck::kMismatch
                         ? installer::kExtractPackNotAuthentic
                         : 1;
    QIV_DLOG("解压返回值为%d", code);
    g_ui_loop->PostTask(fastdelegate::Bind(
        this, &CWebGameWindowEx::OnExtractResult, false, code, start));
    return;
  }
  // Checked again just before the writing starts: a link planted during
  // the download counts as much as one that was there before. Code 11 is
  // the notice for a folder that cannot take the installation.
  if (InstallFolderPassesLink(folder)) {
    QIV_LOG(true, "install folder unusable, it passes a link: %s",
            Ansi(folder).c_str());
    g_ui_loop->PostTask(fastdelegate::Bind(
        this, &CWebGameWindowEx::OnExtractResult, false, 11, start));
    return;
  }
  // The folder may be gone (the old data of a previous installation was
  // deleted with it): the extraction needs it to exist.
  util::CreateParentFolders((folder + L"\\").c_str());
  int code = -1;
  const bool ok = installer::Extract7zInFolder(pack, folder, &code);
  held.Release();
  QIV_DLOG("解压返回值为%d", code);
  g_ui_loop->PostTask(fastdelegate::Bind(
      this, &CWebGameWindowEx::OnExtractResult, ok, code, start));
}

void CWebGameWindowEx::OnExtractResult(bool ok, int code, DWORD start_time) {
  extractStartTime_ = start_time;
  if (!ok) {
    g_ui_loop->PostExitTask(fastdelegate::Bind(
        &installer::DeletePackFiles, installPackPath_, downloadFolder_));
    errorMessage_ = installer::ExtractionFailureText(code, messageLanguage_);
    ShowFatalError(errorMessage_, installer::RunOutcome::kInstallFailed);
    return;
  }
  SetProgress(installer::kExtractedProgress);
  g_file_loop->PostTask(
      fastdelegate::Bind(this, &CWebGameWindowEx::InstallHypervisorOnFileThread,
                         installDir_, is64BitOS_));
}

void CWebGameWindowEx::InstallHypervisorOnFileThread(std::wstring install_dir,
                                                     bool is_64bit_os) {
  const installer::InstallLayout layout =
      installer::MakeInstallLayout(install_dir, is_64bit_os);
  installer::InstallHypervisorPackage(layout, [this](float value) {
    g_ui_loop->PostTask(fastdelegate::Bind(
        this, &CWebGameWindowEx::OnHypervisorProgress, value));
  });
  g_ui_loop->PostTask(
      fastdelegate::Bind(this, &CWebGameWindowEx::WaitForResourcePack));
}

void CWebGameWindowEx::OnHypervisorProgress(float value) {
  float shown = 0.0f;
  if (installer::InstallBarValue(value, &shown)) SetProgress(shown);
}

void CWebGameWindowEx::FinishInstall() {
  if (finishStarted_ || closing_) return;
  finishStarted_ = true;
  heldPreloads_.clear();
  reports_.SendInstalledReport(&extractStartTime_);

  ShowControl(L"id_panel_download", false);
  ShowControl(L"id_panel_complete", true);
  ShowControl(L"id_static_tryshutdown", false);
  ShowPage(L"id_panel_complete");
  QIV_DLOG("Vbox Installation end");
  QIV_DLOG("Start to set regedit");

  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    installer::FinishOptions options;
    options.desktop_shortcut = IsChecked(L"id_checkbox_shortcut");
    options.autorun = IsChecked(L"id_checkbox_autorun");
    // Under the system account the taskbar would be nobody's.
    if (FindControl(L"id_checkbox_easymenu") == nullptr ||
        !accountPlan_.taskbar_pin)
      options.taskbar = installer::TaskbarOption::kNoControl;
    else
      options.taskbar = IsChecked(L"id_checkbox_easymenu")
                            ? installer::TaskbarOption::kChecked
                            : installer::TaskbarOption::kUnchecked;
    options.rc_shortcut_created = rcShortcutCreated_;
    options.rc_need_multi = rcNeedMulti_;
    options.os_version_code = util::GetWindowsVersionCode();

    installer::InstallStepContext context;
    context.layout = installer::MakeInstallLayout(installDir_, is64BitOS_);
    context.registry.chinese = CGlobal::chinese() == 1;
    context.registry.installer_version = util::AnsiToWide(version_);
    context.registry.install_pack_path = installPackPath_;
    context.registry.install_pack_size = g_package.fileSize;
    context.names = installer::ShortcutNamesFromSettings();
    context.autostart_for_machine = accountPlan_.autostart_for_machine;
    // A grant through a link would open its target instead.
    context.grant_folder =
        installer::ShouldGrantInstallFolder(installFolderExisted_,
                                            !previousInstallPath_.empty()) &&
        !InstallFolderPassesLink(installDir_);

    installer::ShortcutMaker shortcuts(CGlobal::startup().program_folder_name,
                                       accountPlan_.shortcuts_for_all_users);
    installer::InstallStepRunner runner(context, &shortcuts, nullptr);
    for (installer::InstallStep step : installer::PlanFinishSteps(options)) {
      if (step == installer::InstallStep::kEnterCompleteStage)
        installStage_ = installer::StageComplete;
      else
        runner.Run(step);
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
  util::DeleteFolderTree(managerDataDir_);
  Invalidate(true);
  if (unattended_) FinishUnattended();
}

int CWebGameWindowEx::LaunchEmulator() {
  if (closing_) return 0;
  closing_ = true;
  HideForExit();
  QIV_DLOG("User click to start immediately");
  const installer::InstallLayout layout =
      installer::MakeInstallLayout(installDir_, is64BitOS_);
  wchar_t command[2604] = {};
  std::swprintf(command, sizeof(command) / sizeof(command[0]), L"\"%ls\" %ls",
                layout.emulator.c_str(), launchParams_.c_str());
  QIV_DLOG("Startup Param:%s", Ansi(command).c_str());
  installer::StartEmulatorProcess(command, util::GetWindowsVersionCode());
  PostClose();
  return 0;
}

// --- closing
// ------------------------------------------------------------------------

void CWebGameWindowEx::OnCloseRequest(installer::CloseSource source,
                                      bool* swallow) {
  *swallow = false;
  if (!IsWindow()) return;
  // A system Close while a dialog of ours is open (the window is disabled)
  // is ignored: closing the window under the dialog's nested loop would
  // destroy what the dialog returns to.
  if (source == installer::CloseSource::kSystemClose &&
      !IsWindowEnabled(hwnd())) {
    *swallow = true;
    return;
  }
  if (closing_) {
    *swallow = source == installer::CloseSource::kSystemClose;
    return;
  }
  const CloseAction action =
      installer::DecideCloseAction(installStage_, source);
  ui::DialogMode mode = ui::ModeQuit;
  switch (action) {
    case CloseAction::kShake:
      *swallow = true;
      BringToFront();
      return;
    case CloseAction::kCloseNow:
      CloseNow();
      return;
    case CloseAction::kPostCloseNow:
      *swallow = true;
      g_ui_loop->PostTask(
          fastdelegate::Bind(this, &CWebGameWindowEx::CloseNow));
      return;
    case CloseAction::kAskCancelDownload:
      mode = ui::ModeCancelDownload;
      break;
    case CloseAction::kAskQuitThenCloseNow:
    case CloseAction::kAskQuitThenDefaultClose:
      break;
  }
  const int answer = RunDialog(mode, std::wstring());
  if (answer == kDialogReplaced) {
    // The notice has been shown and the window closes through it.
    *swallow = true;
    return;
  }
  if (answer == 0 || closing_) {
    *swallow = source == installer::CloseSource::kSystemClose;
    g_ui_loop->PostTask(
        fastdelegate::Bind(this, &CWebGameWindowEx::CheckDownloadsComplete));
    return;
  }
  // Decided by the stage now: the downloads may have begun under the
  // dialog (the package answer came while it was open).
  switch (installer::DecideAcceptedQuit(installStage_, source)) {
    case installer::AcceptedQuit::kCloseNow:
      CloseNow();
      return;
    case installer::AcceptedQuit::kCancelDownloadsThenClose:
      SendCancelReport();
      DownLoadingAUserQuit();
      closing_ = true;
      PostClose();
      return;
    case installer::AcceptedQuit::kStopTransfersThenDefaultClose:
      DownLoadingAUserQuit();
      closing_ = true;
      return;
  }
}

void CWebGameWindowEx::CloseNow() {
  closing_ = true;
  HideForExit();
  PostClose();
}

void CWebGameWindowEx::HideForExit() {
  heldPreloads_.clear();
  g_ui_loop->PostExitTask(fastdelegate::Bind(&installer::DeletePackFiles,
                                             rcPackPath_, downloadFolder_));
  g_ui_loop->PostExitTask(fastdelegate::Bind(
      &installer::DeletePackFiles, installPackPath_, downloadFolder_));
  if (IsWindow()) ShowWindow(hwnd(), SW_HIDE);
}

void CWebGameWindowEx::ShowFatalError(const std::wstring& text,
                                      installer::RunOutcome outcome) {
  switch (installer::DecideFatalNotice(fatalShown_, openDialog_.is_open())) {
    case installer::FatalNotice::kIgnore:
      // One notice at a time: a second failure ends the program through
      // the first.
      return;
    case installer::FatalNotice::kReplaceOpenDialog:
      fatalShown_ = true;
      outcome_ = outcome;
      noticeWaiting_ = true;
      waitingNotice_ = text;
      QIV_DLOG("open dialog closed for a notice");
      openDialog_.CloseDeclined();
      return;
    case installer::FatalNotice::kShowNow:
      fatalShown_ = true;
      outcome_ = outcome;
      ShowNoticeThenClose(text);
      return;
  }
}

void CWebGameWindowEx::ShowNoticeThenClose(const std::wstring& text) {
  if (unattended_) {
    LogUnattendedNotice(text);
    SetUnattendedOutcome(outcome_);
  } else {
    ui::RunUpDateDialog(IsWindow() ? hwnd() : nullptr, ui::ModeNotice, text);
  }
  PostClose();
}

int CWebGameWindowEx::RunDialog(ui::DialogMode mode, const std::wstring& text) {
  // Nothing asks an unattended run (its answers come from the switches);
  // a dialog reached anyway is declined without being shown.
  if (unattended_) {
    QIV_LOG(true, "unattended run: dialog %s declined unshown",
            ui::DialogModeName(mode));
    return 0;
  }
  const int result = ui::RunUpDateDialog(IsWindow() ? hwnd() : nullptr, mode,
                                         text, &openDialog_);
  return ShowReplacingNotice() ? kDialogReplaced : result;
}

int CWebGameWindowEx::RunAgreement() {
  ui::RunAgreementDialog(IsWindow() ? hwnd() : nullptr, &openDialog_);
  return ShowReplacingNotice() ? kDialogReplaced : 0;
}

bool CWebGameWindowEx::ShowReplacingNotice() {
  if (!noticeWaiting_) return false;
  noticeWaiting_ = false;
  ShowNoticeThenClose(waitingNotice_);
  return true;
}

void CWebGameWindowEx::FailWith(installer::MessageId message,
                                const std::string& kind,
                                installer::RunOutcome outcome) {
  errorMessage_ = Message(message);
  if (!kind.empty()) {
    errorKind_ = kind;
    reports_.SendErrorReport(errorKind_);
  }
  ShowFatalError(errorMessage_, outcome);
}

void CWebGameWindowEx::PostClose() {
  // The window's own close: an unattended run takes every other WM_CLOSE
  // for a request from outside.
  closePosted_ = true;
  if (unattended_) {
    g_ui_loop->PostTask(
        fastdelegate::Bind(this, &CWebGameWindowEx::PostCloseMessage));
    return;
  }
  PostCloseMessage();
}

void CWebGameWindowEx::PostCloseMessage() {
  if (IsWindow()) PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}
