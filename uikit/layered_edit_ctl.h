// CLayeredEditCtl: text entry in a layered window (element "layedit").
//
// A layered window cannot host an EDIT that paints itself, so the control
// draws its text in its text box, and a click opens an EditPopWindow with a
// real EDIT exactly over that box. While the popup is open every typed
// character posts WM_UI_CHECKPATH (when `checkpath` is set), so the owner
// can re-check the text after the EDIT has taken the character in (it reads
// it through GetTitle). When the EDIT loses the focus, or the owner window
// moves (the popup does not follow it), the text is taken back, the popup
// is hidden and then destroyed later through the process's "destroy later"
// window (destroy_later.h).
//
// Description attributes (besides the common ones):
//   attribute    syntax   default        meaning
//   tab          integer  0              non-zero: Tab and Enter post
//                                        WM_UI_TAB (lParam = index)
//   index        integer  0              lParam of WM_UI_TAB
//   normalBack   image    none           read and kept, not drawn
//   hoverBack    image    none           read and kept, not drawn
//   image        image    none           box background, scaled
//   icon         image    none           not drawn; moves the text box
//                                        right by its width
//   pWd          flag     0              the closed field shows one U+25CF
//                                        per character
//   readonly     flag     0              read and kept, no effect
//   bordercolor  colour   60,152,208     box border without an image
//   backcolor    colour   255,255,255    box fill without an image
//   textcolor    colour   0,0,0          text colour
//   checkpath    integer  0              non-zero: each typed character
//                                        posts WM_UI_CHECKPATH (wParam =
//                                        this value) to the owner
// Example: <layedit id="id_edit_installpath" left="91" top="27"
//           width="268" height="30" checkpath="1" image="EDIT_INSTALL_BACK"
//           textcolor="255,255,255"/>
//
// Threads: UI thread only.
#pragma once

#include <string>

#include "uikit/base_element_ctl.h"
#include "uikit/edit_pop_window.h"

namespace uikit {

class CLayeredEditCtl : public CBaseElementCtl,
                        private EditPopWindow::Delegate {
 public:
  static constexpr int kTextLimit = 5000;
  static constexpr wchar_t kPasswordChar = L'\x25CF';

  CLayeredEditCtl(HWND owner, bool layered);
  // An open popup is detached and destroyed.
  ~CLayeredEditCtl() override;

  void LoadAttributes(const TiXmlElement* element) override;

  // The popup's current text while it is open, else the title.
  std::wstring GetTitle() const override;
  // Stores the text and repaints; an open popup keeps its own text.
  void SetTitle(const std::wstring& text) override;
  // Stores the visibility without repainting.
  void SetVisible(bool visible) override;
  // Stores the geometry and recomputes the text box; an open popup stays.
  void SetPosition(int x, int y, int width, int height) override;
  void SetRect(int left, int top, int right, int bottom) override;

  // Opens the popup (a click on an open field does nothing).
  void OnMouseDown(UINT keys, int x, int y) override;
  // The owner moved: an open popup is closed, its text taken back.
  void OnWindowMoved() override;
  // Posts WM_UI_TAB (lParam = index) when `tab` is set.
  void NotifyTab() override;
  void Draw(HDC dc) override;

  int check_path() const { return check_path_; }
  bool password() const { return password_; }
  const RECT& text_box() const { return text_box_; }
  // The open popup, or null.
  EditPopWindow* popup() const { return popup_; }
  // What the closed field shows: the title, or one U+25CF per character.
  static std::wstring DisplayText(const std::wstring& title, bool password);

 private:
  // EditPopWindow::Delegate.
  void OnPopupChar(WPARAM character) override;
  void OnPopupKeyDown(WPARAM key) override;
  void OnPopupFocusLost(EditPopWindow* popup) override;

  void UpdateTextBox();
  // Takes the popup's text, forgets and hides the popup, repaints and asks
  // for the popup to be destroyed later.
  void ClosePopup();
  void PostCheckPath();

  EditPopWindow* popup_ = nullptr;
  RECT text_box_ = {0, 0, 0, 0};
  COLORREF border_colour_ = RGB(60, 152, 208);
  COLORREF back_colour_ = RGB(255, 255, 255);
  COLORREF text_colour_ = RGB(0, 0, 0);
  HBITMAP normal_back_ = nullptr;
  HBITMAP hover_back_ = nullptr;
  HBITMAP icon_ = nullptr;
  bool password_ = false;
  int tab_ = 0;
  bool read_only_ = false;
  HBITMAP image_ = nullptr;
  int index_ = 0;
  int text_limit_ = kTextLimit;
  int check_path_ = 0;
};

}  // namespace uikit
