// CEditCtl: a permanent Win32 EDIT inside a drawn frame (element "edit").
//
// The EDIT is a child window of the owner, so the control suits windows
// that do not paint as layered windows (a layered window does not show
// child windows). The control draws the frame (a rounded box, then the
// normal or hover background and the icon) and keeps the EDIT over its
// inner box whenever it moves; the EDIT, subclassed as CMEditEx, reports
// Enter (WM_UI_RETURN) and Tab (WM_UI_TAB when `tab` is set) before it
// handles them.
//
// Description attributes (besides the common ones; `style` adds EDIT
// styles, the integer value of `id` is the EDIT's control identifier):
//   attribute   syntax   default  meaning
//   tab         integer  0        non-zero: Tab posts WM_UI_TAB; the owner
//                                 is sent message 12001 with the EDIT
//   border      colour   0,0,0    border colour of the box
//   normalBack  image    none     background when not hovered
//   hoverBack   image    none     background when hovered
//   icon        image    none     16 x 16 at the left; the EDIT starts
//                                 right of it
//   pWd         flag     0        password entry (ES_PASSWORD)
//   readonly    flag     0        read-only (ES_READONLY)
// Example: <edit id="101" left="20" top="40" width="200" height="28"
//           border="60,152,208" tab="1"/>
//
// Threads: UI thread only.
#pragma once

#include <string>

#include "uikit/base_element_ctl.h"
#include "uikit/edit_subclass.h"

namespace uikit {

// Sent (not posted) to the owner when an edit with `tab` has made its EDIT;
// wParam: the EDIT's window handle.
inline constexpr UINT WM_UI_EDIT_TAB_CREATED = 12001;

// The EDIT of an edit: Enter → NotifyReturn, Tab → NotifyTab on the
// control, then the EDIT handles the character as usual.
class CMEditEx : public EditSubclass {
 public:
  explicit CMEditEx(CBaseElementCtl* control) : control_(control) {}

 protected:
  bool PreHandle(UINT message, WPARAM wparam, LPARAM lparam,
                 LRESULT* result) override;

 private:
  CBaseElementCtl* control_;
};

class CEditCtl : public CBaseElementCtl {
 public:
  static constexpr COLORREF kSecondBorderColour = RGB(220, 230, 245);

  CEditCtl(HWND owner, bool layered);
  // Destroys the EDIT if it is still there.
  ~CEditCtl() override;

  // Reads the attributes and makes the EDIT.
  void LoadAttributes(const TiXmlElement* element) override;

  // The EDIT's text (the title when there is no EDIT).
  std::wstring GetTitle() const override;
  void SetTitle(const std::wstring& text) override;
  // Shows or hides the EDIT with the frame.
  void SetVisible(bool visible) override;
  // Store the geometry and move the EDIT to the inner box.
  void SetPosition(int x, int y, int width, int height) override;
  void SetRect(int left, int top, int right, int bottom) override;
  // The layout rule, then the EDIT follows.
  void Relayout(int old_w, int old_h, int new_w, int new_h) override;

  // Gives the EDIT the focus.
  void OnMouseDown(UINT keys, int x, int y) override;
  void OnMouseMove(UINT keys, int x, int y) override;
  void OnMouseLeave() override;
  // Posts WM_UI_TAB (lParam 0) when `tab` is set.
  void NotifyTab() override;
  void Draw(HDC dc) override;

  // Off: the box is drawn in the second border colour.
  void SetBorder(bool on);
  HWND edit() const { return edit_.hwnd(); }

 protected:
  // Where the EDIT goes for the current geometry.
  virtual RECT InnerBox() const;
  // The EDIT has been made (the simple edit limits it here).
  virtual void OnEditCreated(HWND /*edit*/) {}
  // Reads the attributes shared with the simple edit.
  void LoadEditAttributes(const TiXmlElement* element);
  void CreateEdit();
  void MoveEdit();
  int IconWidth() const { return icon_ != nullptr ? kIconSize : 0; }

  static constexpr int kIconSize = 16;

  CMEditEx edit_;
  COLORREF border_colour_ = RGB(60, 152, 208);
  bool border_ = true;
  bool hover_ = false;
  HBITMAP normal_back_ = nullptr;
  HBITMAP hover_back_ = nullptr;
  HBITMAP icon_ = nullptr;
  int tab_ = 0;
  bool password_ = false;
  bool read_only_ = false;
};

}  // namespace uikit
