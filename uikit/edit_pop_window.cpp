#include "uikit/edit_pop_window.h"

#include "uikit/gdi_resource.h"

namespace uikit {

namespace {

// WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL.
constexpr DWORD kEditStyle = 0x50010080;
constexpr DWORD kEditExStyle = 0x80;
// WS_POPUP | WS_VISIBLE.
constexpr DWORD kPopupStyle = 0x90000000;

}  // namespace

bool CMyEditEx::PreHandle(UINT message, WPARAM wparam, LPARAM, LRESULT*) {
  EditPopWindow::Delegate* delegate = popup_->delegate_;
  if (delegate == nullptr) return false;
  switch (message) {
    case WM_CHAR:
      delegate->OnPopupChar(wparam);
      break;
    case WM_KEYDOWN:
      delegate->OnPopupKeyDown(wparam);
      break;
    case WM_KILLFOCUS:
      delegate->OnPopupFocusLost(popup_);
      break;
    default:
      break;
  }
  return false;  // The EDIT handles every message itself as well.
}

EditPopWindow::EditPopWindow(Delegate* delegate)
    : delegate_(delegate), edit_(this), brush_(CreateSolidBrush(kBackColour)) {}

EditPopWindow::~EditPopWindow() {
  if (brush_ != nullptr) DeleteObject(brush_);
}

EditPopWindow* EditPopWindow::Open(Delegate* delegate, HWND owner,
                                   const RECT& screen_rect,
                                   const std::wstring& text, int limit) {
  auto* popup = new EditPopWindow(delegate);
  if (popup->Create(owner, screen_rect, L"", kPopupStyle, 0) == nullptr) {
    // A window that failed at WM_CREATE has had its final message
    // already; the object stayed ours all along.
    delete popup;
    return nullptr;
  }
  popup->owned_by_window_ = true;
  HWND edit = popup->edit();
  SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  SetWindowTextW(edit, text.c_str());
  // The caret after the text: a click on a path field means "add to it".
  const WPARAM end = static_cast<WPARAM>(text.size());
  SendMessageW(edit, EM_SETSEL, end, static_cast<LPARAM>(end));
  return popup;
}

bool EditPopWindow::OnCreate() {
  RECT client;
  GetClientRect(hwnd(), &client);
  HWND edit = CreateWindowExW(kEditExStyle, L"EDIT", L"", kEditStyle, 0, 0,
                              client.right, client.bottom, hwnd(), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  if (edit == nullptr || !edit_.Attach(edit)) return false;
  SendMessageW(edit, WM_SETFONT,
               reinterpret_cast<WPARAM>(GetGDIResource()->DefaultFont()), 0);
  SetFocus(edit);
  return true;
}

bool EditPopWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM,
                                  LRESULT* result) {
  switch (message) {
    case WM_CREATE:
      *result = OnCreate() ? 0 : -1;
      return true;
    case WM_CTLCOLOREDIT: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetBkColor(dc, kBackColour);
      SetTextColor(dc, kTextColour);
      *result = reinterpret_cast<LRESULT>(brush_);
      return true;
    }
    case WM_CLOSE:
      DestroyWindow();
      *result = 0;
      return true;
    default:
      return false;
  }
}

// The window is gone: the object goes with it.
void EditPopWindow::OnFinalMessage() {
  if (owned_by_window_) delete this;
}

}  // namespace uikit
