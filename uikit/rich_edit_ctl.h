// CRichEditCtl: a numeric entry box over a skinned window (element
// "richedit", only inside a panel).
//
// The control cannot host an EDIT itself (controls are drawn, and a layered
// window shows no child windows), so it keeps a popup window, CEditWindow,
// exactly over its rectangle, and the popup holds an EDIT that lets only
// digits, Backspace and Enter in. The popup is made when the control reads
// its description, follows the owner window when it moves (and comes to
// the top of the z-order then, over its owner), and shows and hides with
// the control. The control draws nothing itself: the popup
// paints its own box.
//
// When the EDIT's text changes, the control posts WM_UI_CHANGED (wParam =
// the control) to its owner, so that the driving code can read GetText
// from its change handler.
//
// Description attributes: the common ones only.
// Example: <richedit id="id_count" left="10" top="80" width="100"
//           height="30"/>
//
// Threads: UI thread only.
#pragma once

#include <memory>
#include <string>

#include "uikit/base_element_ctl.h"
#include "uikit/edit_window.h"

namespace uikit {

class CRichEditCtl : public CBaseElementCtl, private CEditWindow::Delegate {
 public:
  CRichEditCtl(HWND owner, bool layered);
  // Destroys the popup.
  ~CRichEditCtl() override;

  // Common attributes, then the popup at the control's rectangle offset by
  // the owner window's screen position.
  void LoadAttributes(const TiXmlElement* element) override;

  // The EDIT's text (empty without a popup).
  std::wstring GetText() const;
  void SetText(const std::wstring& text);
  CEditWindow* popup() const { return popup_.get(); }

  // Store the geometry and move the popup there.
  void SetRect(int left, int top, int right, int bottom) override;
  void SetPosition(int x, int y, int width, int height) override;
  void Relayout(int old_w, int old_h, int new_w, int new_h) override;
  // The popup follows the owner window.
  void OnWindowMoved() override;
  // Shows or hides the popup with the control.
  void SetVisible(bool visible) override;
  void Draw(HDC dc) override;

 private:
  void OnEditTextChanged() override;
  // Where the popup belongs on screen.
  RECT PopupScreenRect() const;
  void MovePopup();

  std::unique_ptr<CEditWindow> popup_;
};

}  // namespace uikit
