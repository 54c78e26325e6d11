/*
 * A drawn numeric field that keeps its text and caret in a NumEditState and applies keys through
 * ApplyNumEditKey only while focused. A click sets the focus flag and tells the owner with
 * WM_UI_FOCUS. Ticks toggle the caret. Draw paints a frame or rounded box, then the text, then a
 * '|' at the caret's measured x offset.
 */
#include "uikit/num_edit_ctl.h"

#include "uikit/gdi_resource.h"
#include "uikit/ui_messages.h"
#include "uikit/xml_helper.h"

namespace uikit {

namespace {

constexpr UINT kTextFormat = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr int kTextInset = 5;
const RECT kFrameCorners = {3, 3, 3, 3};

}  // namespace

CDUINumEdit::CDUINumEdit(HWND owner, bool layered)
    : CBaseElementCtl(owner, layered) {
  ticking_ = true;
}

void CDUINumEdit::LoadAttributes(const TiXmlElement* element) {
  LoadCommonAttributes(element);
  border_colour_ = CXmlHelper::ReadColour(element, "border");
  text_colour_ = CXmlHelper::ReadColour(element, "textcolor");
  frame_ = CXmlHelper::ReadImage(element, "frame");
  // This re-checks the title from the common attributes. A title over the limits leaves title_ as
  // loaded, but state_.text stays empty, and that is what GetTitle returns and Draw shows.
  SetTitle(title_);
}

void CDUINumEdit::SetTitle(const std::wstring& text) {
  if (!IsNumEditTextWithinLimits(text)) return;
  title_ = text;
  state_.text = text;
  // The caret goes to the end of the new text.
  state_.caret = text.size();
  Invalidate(true);
}

void CDUINumEdit::OnMouseDown(UINT, int, int) {
  focused_ = true;
  // The caret shows at once instead of waiting for the next tick.
  caret_on_ = true;
  // The owner takes the mark from every other control.
  if (owner_ != nullptr)
    PostMessageW(owner_, WM_UI_FOCUS, reinterpret_cast<WPARAM>(this), 0);
  Invalidate(true);
}

void CDUINumEdit::OnMouseMove(UINT keys, int x, int y) {
  cursor_ = LoadCursorW(nullptr, IDC_IBEAM);
  CBaseElementCtl::OnMouseMove(keys, x, y);
}

void CDUINumEdit::OnMouseLeave() {
  cursor_ = LoadCursorW(nullptr, IDC_ARROW);
  CBaseElementCtl::OnMouseLeave();
}

void CDUINumEdit::OnKeyDown(WPARAM key) {
  if (!focused_) return;
  // title_ is synced and the field repainted only when the key changed the state.
  if (ApplyNumEditKey(&state_, static_cast<int>(key))) {
    title_ = state_.text;
    Invalidate(true);
  }
}

void CDUINumEdit::OnTick() {
  caret_on_ = !caret_on_;
  Invalidate(true);
}

void CDUINumEdit::Draw(HDC dc) {
  if (!visible_) return;
  CGDIResource* gdi = GetGDIResource();
  const RECT rect = GetRect();
  if (frame_ != nullptr) {
    const SIZE size = CGDIResource::BitmapSize(frame_);
    // The frame holds four equal cells side by side: a 120-pixel frame gives 30-pixel cells, and
    // focus selects source x 60 to 90.
    const int cell_width = size.cx / 4;
    const int cell = focused_ ? 2 : 0;
    const RECT src = {cell * cell_width, 0, (cell + 1) * cell_width, size.cy};
    gdi->DrawNinePart(dc, frame_, rect, src, 255, kFrameCorners);
  } else if (layered_) {
    gdi->DrawRoundRectPlus(dc, rect, border_colour_, RGB(255, 255, 255));
  } else {
    gdi->DrawRoundRect(dc, rect, border_colour_, RGB(255, 255, 255));
  }
  RECT box = rect;
  box.left += kTextInset;
  const COLORREF colour = layered_ ? kLayeredTextColour : text_colour_;
  HFONT font = gdi->DefaultFont();
  auto draw = [&](const std::wstring& text, const RECT& where) {
    if (layered_) {
      gdi->DrawTextPlus(dc, text, where, font, colour, kTextFormat);
    } else {
      gdi->DrawTextGdi(dc, text, where, font, colour, kTextFormat);
    }
  };
  if (!state_.text.empty()) draw(state_.text, box);
  if (focused_ && caret_on_) {
    RECT caret_box = box;
    // The caret x is the measured width of the text before the caret: with "12.5" and caret 2 it
    // is the width of "12", less one pixel.
    caret_box.left +=
        MeasureText(state_.text.substr(0, state_.caret), font) - 1;
    draw(L"|", caret_box);
  }
}

}  // namespace uikit
