// CEditWindow: the popup behind a rich edit (CRichEditCtl). Skinned windows
// draw their controls themselves and a layered one cannot show a child
// window at all, so the rich edit keeps a small popup of its own (window
// class "CEditWindow", caption "EditWindow") over its place, and the popup
// holds a real EDIT filtered to numbers (CNumEdit).
//
// The popup paints a rounded box (border RGB(60,152,208), white inside)
// double-buffered and colours its EDIT white; the EDIT is inset 5 pixels
// left, 7 top, 5 right and 5 bottom. WM_CLOSE destroys the popup. Changes
// of the EDIT's text are passed to the delegate.
//
// Threads: UI thread only.
#pragma once

#include <windows.h>

#include <string>

#include "uikit/num_edit.h"
#include "uikit/window_base.h"

namespace uikit {

class CEditWindow : public WindowBase {
 public:
  // Learns about the EDIT's text changes (EN_CHANGE). Called on the UI
  // thread inside the popup's message handling.
  class Delegate {
   public:
    virtual void OnEditTextChanged() = 0;

   protected:
    ~Delegate() = default;
  };

  static constexpr DWORD kStyle =
      WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;  // 0x96000000
  static constexpr COLORREF kBorder = RGB(60, 152, 208);

  // `delegate` may be null; it is not owned and must outlive the window.
  explicit CEditWindow(Delegate* delegate);
  ~CEditWindow() override;

  // Creates the popup at `screen_rect`, owned by `owner`; false on
  // failure.
  bool Create(HWND owner, const RECT& screen_rect);
  // The EDIT, or null before creation and after destruction.
  HWND edit() const { return edit_; }
  CNumEdit& num_edit() { return num_edit_; }
  std::wstring GetText() const;
  void SetText(const std::wstring& text);

  // Where the EDIT sits in a client area of width × height.
  static RECT EditRect(int width, int height);

 protected:
  bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam,
                     LRESULT* result) override;
  const wchar_t* WindowClassName() const override { return L"CEditWindow"; }

 private:
  void OnCreate();
  void OnPaint();

  Delegate* delegate_;
  HWND edit_ = nullptr;
  CNumEdit num_edit_;
  HBRUSH white_brush_;
};

}  // namespace uikit
