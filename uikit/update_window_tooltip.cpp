// CUpdateWindowBase, the tooltip: one tool that covers the whole window.
// Hover tracking in the control list says which control's tip to show
// (WM_UI_TOOLTIP); the host feeds the tooltip the mouse moves it needs to
// time its appearance.
#include "uikit/update_window_base.h"

#include <commctrl.h>
#include <windowsx.h>

namespace uikit {

namespace {

void EnsureCommonControls() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&init);
  done = true;
}

// The tool that covers the whole window. The version-2 size is accepted by
// every comctl32, with or without a version-6 manifest.
TTTOOLINFOW WindowTool(HWND window) {
  TTTOOLINFOW tool = {};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = window;
  tool.uId = reinterpret_cast<UINT_PTR>(window);
  return tool;
}

}  // namespace

void CUpdateWindowBase::CreateTooltip() {
  EnsureCommonControls();
  tooltip_ =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                      WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(),
                      nullptr, GetModuleHandleW(nullptr), nullptr);
  if (tooltip_ == nullptr) return;
  SendMessageW(tooltip_, TTM_ACTIVATE, FALSE, 0);
  TTTOOLINFOW tool = WindowTool(hwnd());
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 260);
}

void CUpdateWindowBase::RelayMouseToTooltip() {
  if (tooltip_ == nullptr) return;
  const DWORD pos = GetMessagePos();
  MSG msg = {};
  msg.hwnd = hwnd();
  msg.message = WM_MOUSEMOVE;
  POINT point{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
  ScreenToClient(hwnd(), &point);
  msg.lParam = MAKELPARAM(point.x, point.y);
  msg.time = GetMessageTime();
  msg.pt = POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
  SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

void CUpdateWindowBase::OnTooltipMessage(WPARAM show, LPARAM text) {
  if (tooltip_ == nullptr) return;
  if (show != 1) {
    SendMessageW(tooltip_, TTM_ACTIVATE, FALSE, 0);
    return;
  }
  TTTOOLINFOW tool = WindowTool(hwnd());
  tool.lpszText = const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(text));
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0,
               reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tooltip_, TTM_ACTIVATE, TRUE, 0);
}

void CUpdateWindowBase::DestroyTooltip() {
  if (tooltip_ != nullptr) ::DestroyWindow(tooltip_);
  tooltip_ = nullptr;
}

}  // namespace uikit
