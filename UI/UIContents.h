// CUIContents: the agreement text, a frameless window placed inside the
// agreement frame (CUIAgreement, UIAgreement.h), which owns it.
//
// The text starts to rise by itself 0.6 s after the window is made (timer
// 257, once) and then one pixel every 0.1 s (timer 258) until the scroll
// limit; the frame passes the mouse wheel on through ScrollText. A left click
// on the text closes the frame. The object deletes itself when its window is
// gone: the frame creates it with new and forgets it.
//
// Threads: UI thread only.
#pragma once

#include <windows.h>

#include "UI/agreement_scroll.h"
#include "uikit/trans_window.h"

namespace ui {

class CUIContents : public uikit::CTransWindow {
 public:
  static constexpr UINT_PTR kStartTimer = 257;
  static constexpr UINT_PTR kScrollTimer = 258;
  static constexpr UINT kStartDelayMs = 600;
  static constexpr UINT kScrollTickMs = 100;

  // Makes the object and its window, hidden, from the description resource
  // `name`, owned by `owner` (the agreement frame), scroll offset 0 and
  // limit `limit`. Null when the window cannot be made (the object is gone
  // then too). The object belongs to its window: it deletes itself when the
  // window is destroyed.
  static CUIContents* CreateOwned(const wchar_t* name, HWND owner,
                                  int limit = kAgreementScrollLimit);

  // One wheel message: `wparam` of WM_MOUSEWHEEL. Moves the text by the
  // wheel step and repaints; the automatic scrolling goes on from there.
  void ScrollText(WPARAM wparam);

  int scroll_offset() const { return offset_; }
  int scroll_limit() const { return limit_; }

 protected:
  void BindHandlers() override;
  void OnAfterCreate() override;
  bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam,
                     LRESULT* result) override;
  void OnFinalMessage() override;

 private:
  explicit CUIContents(int limit);
  ~CUIContents() override;  // deletes itself (OnFinalMessage)
  void ShowOffset();

  HWND owner_window_ = nullptr;
  int offset_ = 0;
  int limit_;
};

}  // namespace ui
