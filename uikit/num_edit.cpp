/*
 * Subclasses an EDIT so that, while the filter is on, typed characters other than digits,
 * Backspace and Enter are dropped. Attach stores the object in a property before swapping the
 * procedure, Proc forwards every other message to the saved procedure, and WM_NCDESTROY undoes the
 * subclass.
 */
#include "uikit/num_edit.h"

namespace uikit {

namespace {

// The object behind a subclassed EDIT: a window property, so that the
// EDIT's own window data stays untouched.
constexpr wchar_t kProperty[] = L"QivNumEdit";

}  // namespace

bool NumEditAccepts(WPARAM ch) {
  return (ch >= L'0' && ch <= L'9') || ch == 8 || ch == 13;
}

bool CNumEdit::Attach(HWND edit) {
  if (edit == nullptr || edit_ != nullptr) return false;
  // The property is set before the procedure is swapped, so Proc can find the object from its very
  // first message.
  if (!SetPropW(edit, kProperty, this)) return false;
  previous_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CNumEdit::Proc)));
  if (previous_ == nullptr) {
    RemovePropW(edit, kProperty);
    return false;
  }
  edit_ = edit;
  return true;
}

void CNumEdit::Detach() {
  if (edit_ == nullptr) return;
  // If the EDIT is already gone, only the fields are cleared.
  if (IsWindow(edit_)) {
    SetWindowLongPtrW(edit_, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(previous_));
    RemovePropW(edit_, kProperty);
  }
  edit_ = nullptr;
  previous_ = nullptr;
}

LRESULT CALLBACK CNumEdit::Proc(HWND hwnd, UINT message, WPARAM wparam,
                                LPARAM lparam) {
  auto* self = static_cast<CNumEdit*>(GetPropW(hwnd, kProperty));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  // previous is copied first because Detach on WM_NCDESTROY nulls previous_, yet that message must
  // still reach the original procedure.
  const WNDPROC previous = self->previous_;
  if (message == WM_CHAR && self->filter_ && !NumEditAccepts(wparam)) return 0;
  if (message == WM_NCDESTROY) self->Detach();
  return CallWindowProcW(previous, hwnd, message, wparam, lparam);
}

}  // namespace uikit
