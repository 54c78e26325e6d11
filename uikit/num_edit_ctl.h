// CDUINumEdit: a drawn decimal field (element "numedit"), at most 4 integer
// digits and 2 decimals, edited through the owner's key dispatch while it
// has the focus mark (the rules: num_edit_rules.h). A click gives it the
// mark (WM_UI_FOCUS to the owner, which takes the mark from the others);
// the caret "|" blinks on the host's tick (timer 512); the hover cursor is
// the I-beam.
//
// Description attributes (besides the common ones; `title` is the initial
// text when it keeps the limits):
//   attribute  syntax  default  meaning
//   border     colour  0,0,0    border of the rounded box without a frame
//   textcolor  colour  0,0,0    text colour; layered owners draw the text
//                               in RGB(125,125,125)
//   frame      image   none     four cells (normal, hover, pressed,
//                               disabled), nine-part with corners 3; cell 2
//                               while focused
// Example: <numedit id="id_num" left="10" top="10" width="80" height="26"
//           border="60,152,208" textcolor="0,0,0"/>
//
// Threads: UI thread only.
#pragma once

#include <string>

#include "uikit/base_element_ctl.h"
#include "uikit/num_edit_rules.h"

namespace uikit {

class CDUINumEdit : public CBaseElementCtl {
 public:
  static constexpr COLORREF kLayeredTextColour = RGB(125, 125, 125);

  CDUINumEdit(HWND owner, bool layered);

  void LoadAttributes(const TiXmlElement* element) override;

  std::wstring GetTitle() const override { return state_.text; }
  // A text beyond the limits is refused (the field keeps its text).
  void SetTitle(const std::wstring& text) override;

  void OnMouseDown(UINT keys, int x, int y) override;
  void OnMouseMove(UINT keys, int x, int y) override;
  void OnMouseLeave() override;
  // Edits the text while the field has the focus mark.
  void OnKeyDown(WPARAM key) override;
  // Blinks the caret.
  void OnTick() override;
  void Draw(HDC dc) override;

  size_t caret() const { return state_.caret; }
  bool caret_on() const { return caret_on_; }

 private:
  NumEditState state_;
  COLORREF border_colour_ = RGB(60, 152, 208);
  COLORREF text_colour_ = RGB(255, 255, 255);
  HBITMAP frame_ = nullptr;
  bool caret_on_ = false;
};

}  // namespace uikit
