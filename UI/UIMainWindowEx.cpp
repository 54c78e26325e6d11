// The window share of CWebGameWindowEx: construction, the handlers and
// initial states of the controls, the pages, the banner, the messages the
// window answers first, and the folder dialog.
#include "UI/UIMainWindowEx.h"

#include <mmsystem.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>

#include "UI/main_window_rules.h"
#include "UI/update_dialog.h"
#include "base/bind.h"
#include "base/layer_loop.h"
#include "base/message_loop.h"
#include "installer/fat32_check.h"
#include "installer/install_path_rule.h"
#include "installer/system_access.h"
#include "installer/util/file_version.h"
#include "installer/util/string_conv.h"
#include "server/product_data.h"
#include "settings/global.h"
#include "simlog/log.h"
#include "uikit/button_ctl.h"
#include "uikit/check_box_ctl.h"
#include "uikit/gdi_resource.h"
#include "uikit/progress_ctl.h"

namespace {

// The main page's window size. The custom page makes the window 70 pixels taller (472 against
// 402).
constexpr int kWindowWidth = 492;
constexpr int kWindowHeight = 402;
constexpr int kCustomPageHeight = 472;

// The banner's rectangle and the logo's place in the window.
constexpr RECT kBannerRect = {6, 6, 486, 246};
// The logo is drawn at its own size from here, over the banner.
constexpr POINT kLogoAt = {16, 14};

// The install root: "-dir:" when the install-path rule takes it, as the
// custom page would; otherwise the default root.
std::wstring StartingInstallRoot() {
  // A "-dir:" the rule refuses falls back to the default root, while BindHandlers still puts the
  // given text in the edit box so that its error shows.
  const settings::ValueSwitches& switches = CGlobal::switches();
  if (switches.dir_given && installer::IsInstallPathValid(switches.dir))
    return installer::CustomInstallFolder(switches.dir);
  return CGlobal::startup().default_root;
}

// A check box's starting state: the switch's when given.
bool StartingCheck(settings::OptionSwitch option, bool window_default) {
  // Three states: not given keeps the window's default, kOn gives true, and any other given value
  // gives false.
  if (option == settings::OptionSwitch::kNotGiven) return window_default;
  return option == settings::OptionSwitch::kOn;
}

}  // namespace

// Members start in the order the header declares them. version_ comes before query_ and reports_,
// which use it, so it is set by then. The time-out switch is turned from seconds into
// milliseconds, and only chinese() == 1 picks Chinese messages.
CWebGameWindowEx::CWebGameWindowEx()
    : unattended_(CGlobal::unattended()),
      accountPlan_(installer::PlanForAccount(installer::CurrentAccountKind(),
                                             CGlobal::unattended())),
      stallWatch_(CGlobal::switches().timeout_seconds * 1000u),
      taskbarButtonCreated_(RegisterWindowMessageW(L"TaskbarButtonCreated")),
      messageLanguage_(CGlobal::chinese() == 1 ? installer::kLanguageChinese
                                               : installer::kLanguageEnglish),
      installDir_(StartingInstallRoot()),
      installPackPath_(CGlobal::startup().local_appdata),
      version_(util::WideToAnsi(util::GetOwnFileVersion())),
      query_(this, &CGlobal::server_urls(), version_, &g_package),
      reports_(&CGlobal::server_urls(), version_),
      probe_(std::string(), this),
      fetchFile_(std::string(), std::wstring(), this),
      rcPack_(std::string(), std::wstring(), 0, 0, this),
      apk_(std::string(), std::wstring(), 0, 0, this),
      multiPart_(new net::MultiPartDownload(this)) {
  // Tests shorten the no-progress limit of the optional downloads.
  stallLimitMs_ =
      installer::StallLimitMs(std::getenv("QIV_TEST_STALL_LIMIT_MS"));
}

CWebGameWindowEx::~CWebGameWindowEx() = default;

void CWebGameWindowEx::SetDisplayIs32Bit(bool is_32_bit) {
  // Only a 32-bit display plays the opening animation.
  displayIs32Bit_ = is_32_bit;
  set_animating(is_32_bit);
}

std::wstring CWebGameWindowEx::Message(installer::MessageId id) const {
  return installer::MessageText(id, messageLanguage_);
}

// --- controls ----------------------------------------------------------------

void CWebGameWindowEx::ShowControl(const wchar_t* id, bool show) {
  if (uikit::CBaseElementCtl* control = FindControl(id))
    control->SetVisible(show);
}

void CWebGameWindowEx::EnableControl(const wchar_t* id, bool enable) {
  // A missing control is skipped.
  uikit::CBaseElementCtl* control = FindControl(id);
  if (control == nullptr) return;
  // Inactive controls take no input; a button also shows its disabled cell.
  control->SetActive(enable);
  // Only buttons have a disabled cell to switch; every control is repainted so that the change
  // shows.
  if (auto* button = dynamic_cast<uikit::CButtonCtl*>(control))
    button->EnableButton(enable);
  control->Invalidate(true);
}

void CWebGameWindowEx::SetControlTitle(const wchar_t* id,
                                       const std::wstring& text) {
  if (uikit::CBaseElementCtl* control = FindControl(id))
    control->SetTitle(text);
}

void CWebGameWindowEx::RepaintControl(const wchar_t* id) {
  if (uikit::CBaseElementCtl* control = FindControl(id))
    control->Invalidate(true);
}

bool CWebGameWindowEx::IsChecked(const wchar_t* id) const {
  auto* box = dynamic_cast<uikit::CCheckBoxCtl*>(FindControl(id));
  // A missing control, or one that is not a check box, reads as unchecked.
  return box != nullptr && box->GetCheck();
}

std::wstring CWebGameWindowEx::EditText(const wchar_t* id) const {
  const uikit::CBaseElementCtl* control = FindControl(id);
  // A missing control gives an empty string, which path checks then judge like any other text.
  return control ? control->GetTitle() : std::wstring();
}

void CWebGameWindowEx::SetEditText(const wchar_t* id,
                                   const std::wstring& text) {
  if (uikit::CBaseElementCtl* control = FindControl(id)) {
    control->SetTitle(text);
    control->Invalidate(true);
  }
}

void CWebGameWindowEx::SetProgress(float value) {
  // The state changes at once; OfferProgressFrame lets the pacer decide whether to paint now,
  // later or not at all.
  progressValue_ = value;
  OfferProgressFrame();
}

void CWebGameWindowEx::SetProgressLine(const std::wstring& text) {
  progressLine_ = text;
  OfferProgressFrame();
}

ui::ProgressFrame CWebGameWindowEx::CurrentProgressFrame() const {
  // fill_pixels keeps its default when the bar is missing. The frame holds what would be shown, so
  // equal frames need no repaint.
  ui::ProgressFrame frame;
  if (auto* bar = dynamic_cast<const uikit::CProgressCtl*>(
          FindControl(L"id_progress_download")))
    frame.fill_pixels = bar->FillPixels(progressValue_);
  frame.percent = uikit::CProgressCtl::PercentText(progressValue_);
  frame.detail = progressLine_;
  return frame;
}

void CWebGameWindowEx::OfferProgressFrame() {
  const ui::ProgressPacer::Decision decision =
      progressPacer_.Offer(CurrentProgressFrame(), timeGetTime());
  if (decision.action == ui::ProgressPacer::Action::kPaintNow) {
    PaintProgress();
  } else if (decision.action == ui::ProgressPacer::Action::kPaintLater) {
    // The delay is widened to 64 bits before the multiplication by 1000, which turns milliseconds
    // into the microseconds the loop takes. For example, 40 ms becomes 40000.
    g_ui_loop->PostDelayedTask(
        fastdelegate::Bind(this, &CWebGameWindowEx::PaintDueProgress),
        static_cast<int64_t>(decision.delay_ms) * 1000);
  }
}

void CWebGameWindowEx::PaintDueProgress() {
  // A delayed paint can arrive after the close began; Due then re-checks it against the state as
  // it stands now, not as it was when offered.
  if (closing_) return;
  if (progressPacer_.Due(CurrentProgressFrame())) PaintProgress();
}

void CWebGameWindowEx::PaintProgress() {
  if (auto* bar = dynamic_cast<uikit::CProgressCtl*>(
          FindControl(L"id_progress_download")))
    bar->SetProgress(progressValue_);
  // The line is only written when the progress changed it: other steps show
  // and hide it, and an unchanged text must not come back over theirs.
  if (progressLine_ != progressLinePainted_) {
    SetControlTitle(L"id_static_downing_size", progressLine_);
    RepaintControl(L"id_static_downing_size");
    progressLinePainted_ = progressLine_;
  }
  // Records what was painted and when, which the pacer's next Offer decision works from.
  progressPacer_.Painted(CurrentProgressFrame(), timeGetTime());
}

void CWebGameWindowEx::ShowPage(const wchar_t* id) {
  // Only shows the panel; callers hide the page being left.
  ShowControl(id, true);
  QIV_DLOG("page shown: %s", util::WideToAnsi(id).c_str());
  // Painted now rather than posted: a page change must reach the screen
  // even when the closing edit popup's own repaints come in between.
  if (IsWindow() && !animating()) LayeredPaint(100);
}

void CWebGameWindowEx::ResizeWindow(int width, int height) {
  // Nothing happens before the window exists.
  if (!IsWindow()) return;
  // The layered surface is made at each paint from the window's size, so
  // resizing the window resizes the surface too.
  SetWindowPos(hwnd(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  Invalidate(true);
}

// --- creation
// ------------------------------------------------------------------

void CWebGameWindowEx::BindHandlers() {
  // The handler table: ids the description lacks are skipped.
  struct Click {
    const wchar_t* id;
    int (CWebGameWindowEx::*handler)();
  } const clicks[] = {
      {L"id_close", &CWebGameWindowEx::OnCloseClick},
      {L"id_install", &CWebGameWindowEx::OnInstallClick},
      {L"id_openurl", &CWebGameWindowEx::OnAgreementLinkClick},
      {L"id_userinstall", &CWebGameWindowEx::ShowCustomPage},
      {L"id_btn_min", &CWebGameWindowEx::OnMinimiseClick},
      {L"id_btn_backmain", &CWebGameWindowEx::ShowMainPage},
      {L"id_btn_installdir", &CWebGameWindowEx::SelectInstallFolder},
      {L"id_btn_installnow", &CWebGameWindowEx::OnInstallNowClick},
      {L"id_btn_usenow", &CWebGameWindowEx::LaunchEmulator},
      {L"id_link_qq", &CWebGameWindowEx::OnServiceLinkClick},
  };
  for (const Click& click : clicks) {
    if (uikit::CBaseElementCtl* control = FindControl(click.id))
      control->SetClickHandler(this, click.handler);
  }
  // A change of the agreement box re-evaluates the two install buttons (OnAgreementCheck).
  if (uikit::CBaseElementCtl* box = FindControl(L"id_checkbox"))
    box->SetChangeHandler(this, &CWebGameWindowEx::OnAgreementCheck);

  // The options start as the value switches say (the window's defaults
  // otherwise): the custom page shows them, and the installation reads
  // them from here, with the window or without.
  const settings::ValueSwitches& switches = CGlobal::switches();
  // The agreement box always starts checked, whatever the switches say; auto-run defaults to off,
  // the two shortcuts to on.
  struct Check {
    const wchar_t* id;
    bool checked;
  } const checks[] = {
      {L"id_checkbox", true},
      {L"id_checkbox_shortcut", StartingCheck(switches.desktop, true)},
      {L"id_checkbox_easymenu", StartingCheck(switches.taskbar, true)},
      {L"id_checkbox_autorun", StartingCheck(switches.autorun, false)},
  };
  for (const Check& check : checks) {
    if (auto* box = dynamic_cast<uikit::CCheckBoxCtl*>(FindControl(check.id)))
      box->SetCheck(check.checked);
  }

  // Only the main panel keeps the visibility its description gives; the other pages and the red
  // try-shutdown line start hidden.
  for (const wchar_t* hidden : {L"id_panel_userdef", L"id_panel_download",
                                L"id_panel_complete", L"id_static_tryshutdown"})
    ShowControl(hidden, false);

  // "-dir:" as given, as if typed: the page shows its error line when the
  // rule refuses it.
  if (uikit::CBaseElementCtl* edit = FindControl(L"id_edit_installpath"))
    edit->SetTitle(switches.dir_given ? switches.dir : installDir_);
}

void CWebGameWindowEx::DrawBackground(HDC dc) {
  // The frame first, then the banner stretched to 480 by 240 (kBannerRect), then the logo at its
  // own size over it. A missing bitmap just leaves its part out.
  uikit::CTransWindowEx::DrawBackground(dc);
  uikit::CGDIResource* gdi = uikit::GetGDIResource();
  if (HBITMAP banner = gdi->LoadSkinImage(L"APP")) {
    gdi->DrawImage(dc, banner, kBannerRect.left, kBannerRect.top,
                   kBannerRect.right - kBannerRect.left,
                   kBannerRect.bottom - kBannerRect.top, uikit::kModeAlpha,
                   255);
  }
  if (HBITMAP logo = gdi->LoadSkinImage(L"APPLOGO")) {
    const SIZE size = uikit::CGDIResource::BitmapSize(logo);
    gdi->DrawImage(dc, logo, kLogoAt.x, kLogoAt.y, size.cx, size.cy,
                   uikit::kModeAlpha, 255);
  }
}

// --- messages
// --------------------------------------------------------------------

bool CWebGameWindowEx::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                     LRESULT* result) {
  // An unattended run gets first look at every message.
  if (unattended_ && HandleUnattendedMessage(message, wparam, result))
    return true;
  // The zero test keeps message 0 from being swallowed when the registration failed and returned
  // 0; the taskbar notice is answered with 0 and handled no further.
  if (message == taskbarButtonCreated_ && taskbarButtonCreated_ != 0) {
    *result = 0;
    return true;
  }
  // Only commands OnSysCommand swallows stop here; the rest go to the base class.
  if (message == WM_SYSCOMMAND && OnSysCommand(wparam)) {
    *result = 0;
    return true;
  }
  return uikit::CTransWindowEx::HandleMessage(message, wparam, lparam, result);
}

bool CWebGameWindowEx::OnSysCommand(WPARAM command) {
  // kRepaintThenDefault repaints and still lets default handling run; for kCloseRequest,
  // OnCloseRequest decides whether the default sees the close.
  switch (ui::DecideSysCommand(command)) {
    case ui::SysCommandAction::kSwallow:
      return true;
    case ui::SysCommandAction::kRepaintThenDefault:
      Invalidate(true);
      return false;
    case ui::SysCommandAction::kCloseRequest: {
      bool swallow = false;
      OnCloseRequest(installer::CloseSource::kSystemClose, &swallow);
      return swallow;
    }
    case ui::SysCommandAction::kDefault:
      return false;
  }
  // Reached only for a value outside the enumeration; default handling then applies.
  return false;
}

bool CWebGameWindowEx::OnClose() {
  // The controls go before the window, and the quit is posted so that the UI loop ends; returning
  // true marks WM_CLOSE as handled.
  DestroyControls();
  if (IsWindow()) DestroyWindow();
  PostQuitMessage(0);
  return true;
}

void CWebGameWindowEx::OnDestroy() {
  // QuitAll returns how many nested modal loops it told to end.
  uikit::CTransWindowEx::OnDestroy();
  // A dialog's loop still running here (its window went with ours, or it
  // was never told to end) would hold the quit back for ever: the process
  // would go on without a window.
  const size_t layers = base::LayerLoop::QuitAll();
  if (layers != 0)
    QIV_DLOG("main window destroyed with %u modal loops running",
             static_cast<unsigned>(layers));
  // Posted here as well, so that a destruction which did not come through OnClose still ends the
  // loop.
  PostQuitMessage(0);
}

void CWebGameWindowEx::OnShown() { OnWindowShown(); }

// The red try-shutdown line sits where the download page shows its status
// line (id_static_installing or id_static_downing), and the page paints
// after it: the status line steps aside while the window shakes, or it
// would cover the red line.
void CWebGameWindowEx::OnBeforeShake() {
  // The guard keeps a second shake before OnAfterShake from saving the already-hidden lines as
  // invisible, which would leave them hidden for good.
  if (!shakeHidStatus_) {
    for (int i = 0; i < 2; ++i) {
      uikit::CBaseElementCtl* line = FindControl(kStatusLines[i]);
      // A missing line is recorded as not visible, so it is never shown again afterwards.
      statusLineWasVisible_[i] = line != nullptr && line->IsVisible();
      if (statusLineWasVisible_[i]) line->SetVisible(false);
    }
    shakeHidStatus_ = true;
  }
  ShowControl(L"id_static_tryshutdown", true);
  Invalidate(true);
}

void CWebGameWindowEx::OnAfterShake() {
  ShowControl(L"id_static_tryshutdown", false);
  if (shakeHidStatus_) {
    // Only lines that were visible before the shake come back.
    for (int i = 0; i < 2; ++i)
      if (statusLineWasVisible_[i]) ShowControl(kStatusLines[i], true);
    shakeHidStatus_ = false;
  }
  Invalidate(true);
}

void CWebGameWindowEx::OnCheckPath(WPARAM) { UpdatePathError(); }

// --- handlers
// ----------------------------------------------------------------------

int CWebGameWindowEx::OnCloseClick() {
  bool swallow = false;
  // The swallow result only matters to system commands; the button ignores it.
  OnCloseRequest(installer::CloseSource::kCloseButton, &swallow);
  return 0;
}

int CWebGameWindowEx::OnMinimiseClick() {
  // Posted as SC_MINIMIZE, so that it takes the same WM_SYSCOMMAND route as a minimise from the
  // system menu.
  PostMessageW(hwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  return 0;
}

bool CWebGameWindowEx::EndIfColorDepthBad() {
  // colorDepthBad_ starts true, so this ends the run on any call until something clears it.
  if (!colorDepthBad_) return false;
  FailWith(installer::MsgTrueColor, "32True Color",
           installer::RunOutcome::kRequirementFailed);
  return true;
}

int CWebGameWindowEx::OnAgreementCheck() {
  if (EndIfColorDepthBad()) return 0;
  const bool accepted = IsChecked(L"id_checkbox");
  EnableControl(L"id_install", accepted);
  // The custom-install button follows the check only when no previous install path is known;
  // otherwise its state is left as it is.
  if (previousInstallPath_.empty()) EnableControl(L"id_userinstall", accepted);
  return 0;
}

int CWebGameWindowEx::OnAgreementLinkClick() {
  RunAgreement();
  return 0;
}

int CWebGameWindowEx::ShowCustomPage() {
  if (EndIfColorDepthBad()) return 0;
  // The main panel is hidden and the window grown to 472 before the custom panel is shown and
  // painted.
  ShowControl(L"id_panel_main", false);
  ResizeWindow(kWindowWidth, kCustomPageHeight);
  ShowControl(L"id_panel_userdef", true);
  // A valid path hides the error line; for an invalid one the line is left as it was.
  if (installer::IsInstallPathValid(EditText(L"id_edit_installpath")))
    ShowControl(L"id_static_patherror", false);
  ShowPage(L"id_panel_userdef");
  return 0;
}

int CWebGameWindowEx::ShowMainPage() {
  ShowControl(L"id_panel_userdef", false);
  // Here the page is shown before the window shrinks back to 402.
  ShowPage(L"id_panel_main");
  ResizeWindow(kWindowWidth, kWindowHeight);
  return 0;
}

int CWebGameWindowEx::UpdatePathError() {
  const uikit::CBaseElementCtl* panel = FindControl(L"id_panel_userdef");
  // Does nothing unless the custom page is showing.
  if (panel == nullptr || !panel->IsVisible()) return 0;
  const bool error =
      !installer::IsInstallPathValid(EditText(L"id_edit_installpath"));
  ShowControl(L"id_static_patherror", error);
  EnableControl(L"id_btn_installnow", !error);
  Invalidate(true);
  return 0;
}

int CWebGameWindowEx::SelectInstallFolder() {
  BROWSEINFOW info = {};
  info.hwndOwner = hwnd();
  info.lpszTitle = L"请选择文件夹";
  // Only file-system folders can be picked.
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  LPITEMIDLIST list = SHBrowseForFolderW(&info);
  // Null when the user cancelled.
  if (list == nullptr) return 0;
  wchar_t path[MAX_PATH] = {};
  const BOOL got = SHGetPathFromIDListW(list, path);
  // The item list is freed whether the conversion succeeded or not.
  CoTaskMemFree(list);
  if (!got) return 0;
  // The edit box takes the chosen folder before the FAT32 check, so it holds that folder even
  // while the notice shows.
  SetEditText(L"id_edit_installpath", path);
  if (installer::CheckFat32(installer::RealSystemAccess(), path)) {
    errorMessage_ = Message(installer::MsgFat32);
    // When a fatal notice replaced this one, the window is closing and nothing more is done.
    // Otherwise, once the notice is dismissed, the folder is still taken: the error line is hidden
    // and Install now is enabled.
    if (RunDialog(ui::ModeNotice, errorMessage_) == kDialogReplaced) return 0;
  }
  ShowControl(L"id_static_patherror", false);
  EnableControl(L"id_btn_installnow", true);
  Invalidate(true);
  return 0;
}

int CWebGameWindowEx::OnServiceLinkClick() {
  // The product data's URL is narrow text and is widened for ShellExecuteW.
  ShellExecuteW(
      hwnd(), L"open",
      util::AnsiToWide(server::GetProductData().service_chat_url).c_str(),
      nullptr, nullptr, SW_SHOW);
  return 0;
}
