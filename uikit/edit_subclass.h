// EditSubclass: a Win32 EDIT window whose messages pass through an object
// first.
//
// The edit controls need to see a few messages of their EDIT (characters,
// the loss of the focus) before the EDIT handles them. The EDIT's window
// procedure is replaced (GWLP_WNDPROC) and the object pointer is kept in the
// EDIT's user-data word, which the EDIT class leaves to the application. At
// WM_NCDESTROY the object lets go by itself, so the EDIT may die with its
// parent before the object does; destroying the object first restores the
// original procedure.
//
// Threads: UI thread only (the thread of the EDIT).
#pragma once

#include <windows.h>

#include <string>

namespace uikit {

class EditSubclass {
 public:
  EditSubclass() = default;
  EditSubclass(const EditSubclass&) = delete;
  EditSubclass& operator=(const EditSubclass&) = delete;
  // Lets go of the EDIT (it keeps existing).
  virtual ~EditSubclass();

  // Routes the messages of `edit` through this object. False when `edit`
  // is null or already routed somewhere.
  bool Attach(HWND edit);
  // Gives the EDIT its own procedure back.
  void Detach();

  HWND hwnd() const { return hwnd_; }
  // The EDIT's text; empty without an EDIT.
  std::wstring Text() const;

 protected:
  // Runs before the EDIT's own handling. Return true with `*result` set to
  // keep the message from the EDIT.
  virtual bool PreHandle(UINT message, WPARAM wparam, LPARAM lparam,
                         LRESULT* result) = 0;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam,
                               LPARAM lparam);

  HWND hwnd_ = nullptr;
  WNDPROC original_ = nullptr;
};

}  // namespace uikit
