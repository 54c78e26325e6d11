/*
 * Routes an EDIT's messages through an object. Attach keeps the object in the EDIT's user-data
 * word and installs Proc; Proc gives each message to PreHandle and then to the saved original
 * procedure; Detach restores both words. A non-zero user-data word marks the EDIT as taken, so an
 * EDIT gets at most one object.
 */
#include "uikit/edit_subclass.h"

namespace uikit {

EditSubclass::~EditSubclass() { Detach(); }

bool EditSubclass::Attach(HWND edit) {
  if (edit == nullptr || hwnd_ != nullptr ||
      GetWindowLongPtrW(edit, GWLP_USERDATA) != 0) {
    return false;
  }
  hwnd_ = edit;
  SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  original_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditSubclass::Proc)));
  // A null previous procedure means the swap failed; the user-data word is cleared again so that a
  // later Attach is not refused.
  if (original_ == nullptr) {
    SetWindowLongPtrW(edit, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    return false;
  }
  return true;
}

void EditSubclass::Detach() {
  if (hwnd_ == nullptr) return;
  if (IsWindow(hwnd_)) {
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(original_));
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  }
  hwnd_ = nullptr;
  original_ = nullptr;
}

std::wstring EditSubclass::Text() const {
  if (hwnd_ == nullptr) return std::wstring();
  const int length = GetWindowTextLengthW(hwnd_);
  if (length <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(hwnd_, &text[0], length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

LRESULT CALLBACK EditSubclass::Proc(HWND hwnd, UINT message, WPARAM wparam,
                                    LPARAM lparam) {
  auto* self =
      reinterpret_cast<EditSubclass*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->hwnd_ != hwnd) {
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  // Read before PreHandle, which may detach the object.
  const WNDPROC original = self->original_;
  LRESULT result = 0;
  if (self->PreHandle(message, wparam, lparam, &result)) return result;
  // Detaching before the original procedure runs leaves no object pointing at the dying window.
  if (message == WM_NCDESTROY) self->Detach();
  return CallWindowProcW(original, hwnd, message, wparam, lparam);
}

}  // namespace uikit
