/*
 * Ties each Win32 window to a WindowBase object. Create registers the class once and passes `this`
 * through CreateWindowExW; at WM_NCCREATE the static WindowProc stores it in GWLP_USERDATA, then
 * forwards every later message to HandleMessage, falling back to DefWindowProcW when that returns
 * false. WindowProc both sets and clears hwnd_, so hwnd_ is null before WM_NCCREATE and after
 * WM_NCDESTROY. A window ends either through DestroyWindow, which reaches WM_NCDESTROY and
 * OnFinalMessage, or through the destructor, which detaches first so that neither is reached.
 */
#include "uikit/window_base.h"

namespace uikit {

namespace {

HINSTANCE ModuleInstance() { return GetModuleHandleW(nullptr); }

}  // namespace

WindowBase::~WindowBase() {
  if (IsWindow()) {
    // The object goes away first: detach it so that the messages of the
    // destruction no longer reach a half-destroyed object.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
  hwnd_ = nullptr;
}

bool WindowBase::RegisterWindowClass() const {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  // A class already registered under this name by an earlier window of the same kind is reused as
  // it is; its style and procedure are not changed.
  if (GetClassInfoExW(ModuleInstance(), WindowClassName(), &wc)) return true;
  wc.style = WindowClassStyle();
  wc.lpfnWndProc = &WindowBase::WindowProc;
  wc.hInstance = ModuleInstance();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconW(ModuleInstance(), MAKEINTRESOURCEW(128));
  wc.lpszClassName = WindowClassName();
  return RegisterClassExW(&wc) != 0 ||
         GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND WindowBase::Create(HWND owner, const RECT& rect, const wchar_t* title,
                        DWORD style, DWORD ex_style) {
  // A second Create on an object that already has a handle fails without touching the existing
  // window.
  if (hwnd_ != nullptr || !RegisterWindowClass()) return nullptr;
  // hwnd_ is set inside WM_NCCREATE, before WM_CREATE reaches HandleMessage.
  HWND hwnd = CreateWindowExW(ex_style, WindowClassName(), title ? title : L"",
                              style, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top,
                              owner, nullptr, ModuleInstance(), this);
  // If creation fails after WM_NCCREATE stored the handle, this leaves the object without one, as
  // the header promises.
  if (hwnd == nullptr) hwnd_ = nullptr;
  return hwnd;
}

bool WindowBase::DestroyWindow() {
  if (!IsWindow()) return false;
  return ::DestroyWindow(hwnd_) != FALSE;
}

void WindowBase::CenterWindow(HWND over) {
  if (!IsWindow()) return;
  RECT window;
  GetWindowRect(hwnd_, &window);
  RECT area;
  if (over != nullptr && ::IsWindowVisible(over) && !::IsIconic(over)) {
    GetWindowRect(over, &area);
  } else {
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &info);
    area = info.rcWork;
  }
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  // Example: a 1920-wide work area at left 0 and an 800-wide window give x = 0 + (1920 - 800) / 2
  // = 560; a window wider than the area gets an x left of the area's edge.
  const int x = area.left + ((area.right - area.left) - width) / 2;
  const int y = area.top + ((area.bottom - area.top) - height) / 2;
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK WindowBase::WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                        LPARAM lparam) {
  WindowBase* self = nullptr;
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    self = static_cast<WindowBase*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self =
        reinterpret_cast<WindowBase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  // Messages before WM_NCCREATE find no pointer yet, and neither do those after the destructor or
  // WM_NCDESTROY cleared it; all of them get default handling.
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);

  LRESULT result = 0;
  const bool handled = self->HandleMessage(message, wparam, lparam, &result);
  if (!handled) result = DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    // Nothing touches self after this call, so an override may delete the object.
    self->OnFinalMessage();
  }
  return result;
}

}  // namespace uikit
