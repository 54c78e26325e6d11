/*
 * The single modal dialog of the installer picks its window description from the interface
 * language and marks it English when the description name starts with "ENG". Binding its handlers
 * wires every button of all four uses to Confirm (result 1), Decline (result 0), the backup tool
 * or the help page. It then formats the message control and applies the mode's visibility once, so
 * the mode must be set before Create. The backup tool is started without this process's
 * administrator rights.
 */
#include "UI/UICannotDown.h"

#include <shellapi.h>

#include "installer/medium_integrity.h"
#include "installer/util/windows_version.h"
#include "server/product_data.h"
#include "settings/global.h"
#include "simlog/log.h"
#include "uikit/gdi_resource.h"
#include "uikit/static_ctl.h"

namespace ui {

namespace {

constexpr POINT kLogoAt = {22, 20};

// Each byte is read as unsigned, so bytes 0x80 to 0xFF become U+0080 to U+00FF, not negative
// values; only plain ASCII comes out as the same text.
std::wstring WidenAscii(const char* text) {
  std::wstring out;
  for (const char* p = text; *p != '\0'; ++p)
    out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  return out;
}

}  // namespace

CUIUpDate::CUIUpDate() = default;
CUIUpDate::~CUIUpDate() = default;

bool CUIUpDate::Create(HWND owner) {
  return CreateNamed(UpdateDialogDescription(CGlobal::language_index()), owner);
}

bool CUIUpDate::CreateNamed(const wchar_t* name, HWND owner) {
  // rfind at position 0 is a prefix test: a name starting with "ENG" gives true, one with "ENG"
  // further in gives false. A null name counts as not English.
  english_ = std::wstring(name ? name : L"").rfind(L"ENG", 0) == 0;
  return CreateFromDescription(name, owner);
}

template <class M>
void CUIUpDate::BindClick(const wchar_t* id, M method) {
  // A control missing from the description is skipped, so one set of bindings serves every layout.
  if (uikit::CBaseElementCtl* control = FindControl(id))
    control->SetClickHandler(this, method);
}

void CUIUpDate::BindHandlers() {
  // Several ids share a handler because the one description holds the buttons of all four modes.
  BindClick(L"id_btn_close", &CUIUpDate::Decline);
  BindClick(L"id_btn_ok", &CUIUpDate::Confirm);
  BindClick(L"id_btn_cancal", &CUIUpDate::Decline);
  BindClick(L"id_btn_quit", &CUIUpDate::Confirm);
  BindClick(L"id_btn_yes", &CUIUpDate::Confirm);
  BindClick(L"id_btn_backup", &CUIUpDate::LaunchBackupTool);
  BindClick(L"id_link_help", &CUIUpDate::OpenHelpPage);
  BindClick(L"id_link_backup", &CUIUpDate::LaunchBackupTool);
  // The message wraps inside its rectangle on both paint routes (GDI draws
  // one line without DT_WORDBREAK); the English layout centres it.
  if (auto* tip =
          dynamic_cast<uikit::CStaticCtl*>(FindControl(L"id_static_tip2")))
    tip->SetFormat(DT_WORDBREAK | (english_ ? DT_CENTER : 0));
  // Runs once, at creation, with the mode set beforehand; a later set_mode changes nothing on
  // screen.
  ApplyModeVisibility();
}

void CUIUpDate::ApplyModeVisibility() {
  // Only the listed controls are touched; any other control keeps the visibility its description
  // gives it.
  for (size_t i = 0; i < kUpdateDialogControlCount; ++i) {
    const wchar_t* id = kUpdateDialogControls[i];
    if (uikit::CBaseElementCtl* control = FindControl(id))
      control->SetVisible(ControlVisibleInMode(mode_, id));
  }
}

void CUIUpDate::SetMessage(const std::wstring& text) {
  uikit::CBaseElementCtl* tip = FindControl(L"id_static_tip2");
  if (tip == nullptr) return;
  tip->SetTitle(text);
  // Invalidated so that the new text is painted.
  tip->Invalidate(true);
}

void CUIUpDate::DrawBackground(HDC dc) {
  // The base background goes first, then the logo at (22, 20) at its own size and full opacity
  // (255).
  uikit::CTransWindow::DrawBackground(dc);
  uikit::CGDIResource* gdi = uikit::GetGDIResource();
  HBITMAP logo = gdi->LoadSkinImage(L"APPLOGO");
  if (logo == nullptr) return;
  const SIZE size = uikit::CGDIResource::BitmapSize(logo);
  gdi->DrawImage(dc, logo, kLogoAt.x, kLogoAt.y, size.cx, size.cy,
                 uikit::kModeAlpha, 255);
}

int CUIUpDate::Confirm() {
  EndDialog(1);
  return 0;
}

int CUIUpDate::Decline() {
  EndDialog(0);
  return 0;
}

int CUIUpDate::LaunchBackupTool() {
  // The separate flag means that an install dir set explicitly, even an empty one, is used in
  // place of the default root.
  const std::wstring folder =
      install_dir_set_ ? install_dir_ : CGlobal::startup().default_root;
  const std::wstring command_line = BackupToolCommandLine(folder);
  // Started as the emulator is, without this process's administrator
  // rights: the tool lies in a folder its users may write, so an elevated
  // start would run whatever a user put there as administrator.
  if (command_line.empty() ||
      installer::StartEmulatorProcess(command_line,
                                      util::GetWindowsVersionCode()) ==
          installer::LaunchRoute::kFailed)
    QIV_DLOG("start Stagehand failed");
  return 0;
}

int CUIUpDate::OpenHelpPage() {
  // The product data holds the URL as narrow text, so it is widened before it goes to
  // ShellExecuteW.
  const std::wstring url = WidenAscii(server::GetProductData().help_url);
  ShellExecuteW(hwnd(), L"open", url.c_str(), nullptr, nullptr, SW_SHOW);
  return 0;
}

}  // namespace ui
