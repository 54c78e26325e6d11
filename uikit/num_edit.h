// CNumEdit: the subclass of the EDIT inside a CEditWindow that lets only
// numbers in. With the filter on (the default) a typed character reaches
// the EDIT only when NumEditAccepts says so; every other character is
// swallowed. Other messages pass unchanged.
//
// Threads: UI thread only (the thread of the EDIT).
#pragma once

#include <windows.h>

namespace uikit {

// Whether the numeric filter passes the WM_CHAR character `ch`: the digits
// 0 to 9, Backspace (8) and Enter (13). Pure.
bool NumEditAccepts(WPARAM ch);

class CNumEdit {
 public:
  CNumEdit() = default;
  CNumEdit(const CNumEdit&) = delete;
  CNumEdit& operator=(const CNumEdit&) = delete;
  // Gives the EDIT its original procedure back.
  ~CNumEdit() { Detach(); }

  // Subclasses `edit` (one EDIT per object); false when it is null, when
  // this object already serves one, or when the EDIT cannot be subclassed.
  // The subclass ends by itself when the EDIT is destroyed.
  bool Attach(HWND edit);
  void Detach();
  HWND edit() const { return edit_; }

  void set_filter(bool on) { filter_ = on; }
  bool filter() const { return filter_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam,
                               LPARAM lparam);

  HWND edit_ = nullptr;
  WNDPROC previous_ = nullptr;
  bool filter_ = true;
};

}  // namespace uikit
