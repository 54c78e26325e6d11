/*
 * Hosts a white, rounded popup whose client area holds one plain EDIT routed through num_edit_.
 * WM_CREATE makes the EDIT at EditRect, WM_SIZE keeps it there, WM_PAINT draws the frame,
 * WM_CTLCOLOREDIT supplies the white brush and EN_CHANGE goes to the delegate. WM_DESTROY clears
 * edit_, so GetText and SetText do nothing once the window is gone.
 */
#include "uikit/edit_window.h"

#include "uikit/gdi_resource.h"
#include "uikit/scoped_gdi.h"

namespace uikit {

CEditWindow::CEditWindow(Delegate* delegate)
    : delegate_(delegate), white_brush_(CreateSolidBrush(RGB(255, 255, 255))) {}

CEditWindow::~CEditWindow() {
  // The window goes first (WindowBase would destroy it later, after the
  // brush it still paints with).
  DestroyWindow();
  num_edit_.Detach();
  if (white_brush_ != nullptr) DeleteObject(white_brush_);
}

bool CEditWindow::Create(HWND owner, const RECT& screen_rect) {
  return WindowBase::Create(owner, screen_rect, L"EditWindow", kStyle, 0) !=
         nullptr;
}

RECT CEditWindow::EditRect(int width, int height) {
  // For a 200 by 30 client area the EDIT gets (5,7)-(195,25), which is 190 by 18 pixels.
  return RECT{5, 7, width - 5, height - 5};
}

std::wstring CEditWindow::GetText() const {
  if (edit_ == nullptr) return std::wstring();
  const int length = GetWindowTextLengthW(edit_);
  // One extra character is for the terminator; an empty EDIT gives length 0, copies 0 characters
  // and returns an empty string.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(edit_, &text[0], length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

void CEditWindow::SetText(const std::wstring& text) {
  if (edit_ != nullptr) SetWindowTextW(edit_, text.c_str());
}

void CEditWindow::OnCreate() {
  RECT client;
  GetClientRect(hwnd(), &client);
  const RECT box = EditRect(client.right, client.bottom);
  edit_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"EDIT", L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP, box.left, box.top,
                          box.right - box.left, box.bottom - box.top, hwnd(),
                          nullptr, GetModuleHandleW(nullptr), nullptr);
  // Without an EDIT the popup still opens, WM_CREATE answers 0, and edit_ stays null.
  if (edit_ == nullptr) return;
  SendMessageW(edit_, WM_SETFONT,
               reinterpret_cast<WPARAM>(GetGDIResource()->DefaultFont()), TRUE);
  num_edit_.Attach(edit_);
}

void CEditWindow::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd(), &paint);
  RECT client;
  GetClientRect(hwnd(), &client);
  // Double-buffered: the box is drawn off screen and copied in one go.
  ScopedMemoryDC memory(dc);
  ScopedGdiObject<HBITMAP> bitmap(
      CreateCompatibleBitmap(dc, client.right, client.bottom));
  if (memory.get() != nullptr && bitmap.get() != nullptr) {
    // Its destructor undoes the selection before the bitmap and memory DC, which were declared
    // earlier, are released.
    ScopedSelect select(memory.get(), bitmap.get());
    GetGDIResource()->DrawRoundRect(memory.get(), client, kBorder,
                                    RGB(255, 255, 255));
    BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
  }
  EndPaint(hwnd(), &paint);
}

bool CEditWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                LRESULT* result) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      *result = 0;
      return true;
    case WM_SIZE:
      if (edit_ != nullptr) {
        // WM_SIZE carries the new client width and height in the low and high words of lParam.
        const RECT box = EditRect(LOWORD(lparam), HIWORD(lparam));
        SetWindowPos(edit_, nullptr, box.left, box.top, box.right - box.left,
                     box.bottom - box.top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      *result = 0;
      return true;
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return true;
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_CTLCOLOREDIT: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetBkColor(dc, RGB(255, 255, 255));
      *result = reinterpret_cast<LRESULT>(white_brush_);
      return true;
    }
    case WM_COMMAND:
      if (HIWORD(wparam) == EN_CHANGE &&
          reinterpret_cast<HWND>(lparam) == edit_ && delegate_ != nullptr) {
        delegate_->OnEditTextChanged();
      }
      *result = 0;
      return true;
    case WM_CLOSE:
      DestroyWindow();
      *result = 0;
      return true;
    case WM_DESTROY:
      // Returning false lets the base class handle WM_DESTROY as well; the child EDIT is destroyed
      // together with its parent.
      edit_ = nullptr;
      return false;
    default:
      return false;
  }
}

}  // namespace uikit
