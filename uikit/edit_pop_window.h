// EditPopWindow: the layered edit's popup editor.
//
// A layered window cannot show child windows that paint themselves, so the
// layered edit draws its text itself and, while the user types, puts this
// small popup window (WS_POPUP | WS_VISIBLE, owned by the control's owner
// window) exactly over its text box. The popup's whole client area is a
// child EDIT, subclassed as CMyEditEx, in white on RGB(69,68,73), with the
// toolkit's default font and the focus.
//
// Life: Open makes the object and its window; from then on the window owns
// the object, which deletes itself after WM_NCDESTROY. The layered edit
// detaches itself (Detach) before it lets the popup go, so a popup on its
// way out never calls back into a control; it is hidden at once and
// destroyed later (destroy_later.h), never inside its EDIT's own messages.
// WM_CLOSE destroys it.
//
// Threads: UI thread only.
#pragma once

#include <windows.h>

#include <string>

#include "uikit/edit_subclass.h"
#include "uikit/window_base.h"

namespace uikit {

class EditPopWindow;

// The popup's EDIT: passes characters, keys and the loss of the focus to
// the popup before the EDIT handles them.
class CMyEditEx : public EditSubclass {
 public:
  explicit CMyEditEx(EditPopWindow* popup) : popup_(popup) {}

 protected:
  bool PreHandle(UINT message, WPARAM wparam, LPARAM lparam,
                 LRESULT* result) override;

 private:
  EditPopWindow* popup_;
};

class EditPopWindow : public WindowBase {
 public:
  // Background of the EDIT (its text is white).
  static constexpr COLORREF kBackColour = RGB(69, 68, 73);
  static constexpr COLORREF kTextColour = RGB(255, 255, 255);

  // What the popup reports, before its EDIT handles the message.
  class Delegate {
   public:
    // WM_CHAR of the EDIT.
    virtual void OnPopupChar(WPARAM character) = 0;
    // WM_KEYDOWN of the EDIT.
    virtual void OnPopupKeyDown(WPARAM key) = 0;
    // WM_KILLFOCUS of the EDIT.
    virtual void OnPopupFocusLost(EditPopWindow* popup) = 0;

   protected:
    ~Delegate() = default;
  };

  // Makes the popup at `screen_rect` owned by `owner`, its EDIT limited to
  // `limit` characters and holding `text` with the caret at its end, and
  // gives the EDIT the focus. Returns the popup (owned by its window), or
  // null when it could not be made (nothing is left behind then).
  static EditPopWindow* Open(Delegate* delegate, HWND owner,
                             const RECT& screen_rect, const std::wstring& text,
                             int limit);

  // No more reports to the delegate.
  void Detach() { delegate_ = nullptr; }
  // The EDIT's current text.
  std::wstring Text() const { return edit_.Text(); }
  HWND edit() const { return edit_.hwnd(); }

 private:
  friend class CMyEditEx;

  explicit EditPopWindow(Delegate* delegate);
  ~EditPopWindow() override;

  bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam,
                     LRESULT* result) override;
  void OnFinalMessage() override;
  const wchar_t* WindowClassName() const override {
    return L"QivEditPopWindow";
  }
  UINT WindowClassStyle() const override { return 0; }
  bool OnCreate();

  Delegate* delegate_;
  CMyEditEx edit_;
  HBRUSH brush_;
  // Set once Open has made the window: from then on the window's final
  // message deletes the object.
  bool owned_by_window_ = false;
};

}  // namespace uikit
