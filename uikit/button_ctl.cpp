/*
 * Runs the image push button. It has a four-state machine driven by the owner's mouse dispatch,
 * and a paint path that picks a cell of the state strip, draws an optional icon, then draws the
 * caption. Mouse down fires the change slot at once and shows the pressed cell. Mouse up posts a
 * click only if leaving the control has not cancelled the press. Every state change goes through
 * SetState, which repaints only when the state actually differs. Draw paints the image, then the
 * icons, then the caption, so the caption lies on top and is placed after any icon.
 */
#include "uikit/button_ctl.h"

#include <algorithm>

#include "uikit/gdi_resource.h"
#include "uikit/xml_helper.h"

namespace uikit {

namespace {

constexpr UINT kCaptionFormat =
    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
// Without DT_CENTER, the caption starts at its box's left edge; this format is used when an icon
// precedes the caption.
constexpr UINT kCaptionAfterIconFormat =
    DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

// Strip cell of each state: normal, pressed, hover, disabled.
int CellOfState(int state) {
  // States and cells are in different orders: kPressed (1) reads cell 2 and kHover (2) reads cell
  // 1. kDisabled (3) reads cell 3, and any other value reads cell 0.
  switch (state) {
    case CButtonCtl::kPressed:
      return 2;
    case CButtonCtl::kHover:
      return 1;
    case CButtonCtl::kDisabled:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

CButtonCtl::CButtonCtl(HWND owner, bool layered)
    : CBaseElementCtl(owner, layered) {
  // The DirectButton kind is one that the control list's dispatch treats differently.
  kind_ = kKindDirectButton;
}

void CButtonCtl::LoadAttributes(const TiXmlElement* element) {
  LoadCommonAttributes(element);
  image_ = CXmlHelper::ReadImage(element, "image");
  icon_ = CXmlHelper::ReadImage(element, "icon");
  small_icon_ = CXmlHelper::ReadImage(element, "smallicon");
  text_colour_ = CXmlHelper::ReadColour(element, "textcolor");
  hover_colour_ = CXmlHelper::ReadColour(element, "hovercolor");
  down_colour_ = CXmlHelper::ReadColour(element, "downcolor");
  disabled_colour_ = CXmlHelper::ReadColour(element, "discolor");
  corners_ = CXmlHelper::ReadRect(element, "corner");
  text_offset_y_ = CXmlHelper::ReadInt(element, "hdelta");
  // Any non-zero bigfont selects the shared big font. Otherwise font_ stays null and the caption
  // uses the default font.
  if (CXmlHelper::ReadInt(element, "bigfont") != 0)
    font_ = GetGDIResource()->BigFont();
}

void CButtonCtl::EnableButton(bool enable) {
  // Enabling always returns the button to normal, even from hover or pressed.
  SetState(enable ? kNormal : kDisabled);
}

void CButtonCtl::SetState(int state) {
  if (state_ == state) return;
  state_ = state;
  Invalidate(true);
}

void CButtonCtl::OnPressed() { FireChange(); }

void CButtonCtl::OnMouseDown(UINT, int, int) {
  // A disabled button ignores the press entirely and fires no change.
  if (state_ == kDisabled) return;
  pressed_ = true;
  SetState(kPressed);
  // The change slot runs synchronously inside the mouse dispatch, before any click is posted.
  OnPressed();
}

void CButtonCtl::OnMouseUp(UINT, int, int) {
  // An invisible or disabled button ignores the release and leaves pressed_ as it was.
  if (!visible_ || state_ == kDisabled) return;
  const int old_state = state_;
  SetState(kHover);
  // A click is posted only when pressed_ is set and the button still showed pressed. A press that
  // left the control clears pressed_ and ends without a click.
  if (pressed_ && old_state == kPressed) NotifyClicked();
  pressed_ = false;
}

void CButtonCtl::OnMouseMove(UINT, int, int) {
  if (state_ == kDisabled) return;
  // While the mouse button is held, the pressed look stays as the pointer moves.
  SetState(pressed_ ? kPressed : kHover);
}

void CButtonCtl::OnMouseLeave() {
  // Leaving cancels any press in progress, and a disabled button keeps its disabled state.
  pressed_ = false;
  hover_mark_ = false;
  if (state_ != kDisabled) SetState(kNormal);
}

int CButtonCtl::FireClick() { return click_.InvokeEither(id_.c_str()); }
int CButtonCtl::FireRightClick() {
  return right_click_.InvokeEither(id_.c_str());
}

COLORREF CButtonCtl::CaptionColour(int state) const {
  switch (state) {
    case kPressed:
      return down_colour_;
    case kHover:
      return hover_colour_;
    case kDisabled:
      return disabled_colour_;
    default:
      return text_colour_;
  }
}

void CButtonCtl::DrawStateImage(HDC dc, int cell) const {
  if (image_ == nullptr) return;
  const SIZE size = CGDIResource::BitmapSize(image_);
  RECT source;
  if (vertical_strip_) {
    // The strip is split into four equal cells along one axis. A 400-pixel-wide strip gives
    // 100-pixel cells, and cell 2 reads x 200 to 300. Remainder pixels from the integer division
    // are never read.
    const int cell_h = size.cy / 4;
    source = RECT{0, cell * cell_h, size.cx, (cell + 1) * cell_h};
  } else {
    const int cell_w = size.cx / 4;
    source = RECT{cell * cell_w, 0, (cell + 1) * cell_w, size.cy};
  }
  const RECT target = GetRect();
  const int cell_w = source.right - source.left;
  const int cell_h = source.bottom - source.top;
  CGDIResource* gdi = GetGDIResource();
  // If the control is wider or taller than one cell, the nine-part draw stretches the cell, using
  // 3,6,3,6 as corners when none were given.
  if (cell_w < width_ || cell_h < height_) {
    // Larger than the cell: keep the corners, stretch the edges and centre.
    RECT corners = corners_;
    if (corners.left == 0 && corners.top == 0 && corners.right == 0 &&
        corners.bottom == 0) {
      corners = RECT{3, 6, 3, 6};
    }
    gdi->DrawNinePart(dc, image_, target, source, 255, corners);
  } else {
    gdi->DrawImageRect(dc, image_, target, source, kModeAlpha);
  }
}

bool CButtonCtl::DrawIcons(HDC dc, int cell, int* caption_left) const {
  CGDIResource* gdi = GetGDIResource();
  bool drawn = false;
  *caption_left = left_;
  if (icon_ != nullptr) {
    const SIZE size = CGDIResource::BitmapSize(icon_);
    const int cell_w = size.cx / 4;
    int caption_w =
        title_.empty() ? 0 : MeasureText(title_, gdi->DefaultFont()) + 5;
    // The icon and caption are centred as a group. With width 180, a 24-pixel icon cell and a
    // 60-pixel caption plus a 5-pixel gap, x = left + 45. max keeps the icon from starting left of
    // the control.
    const int x = left_ + std::max(0, (width_ - cell_w - caption_w) / 2);
    const int y = top_ + std::max(0, (height_ - static_cast<int>(size.cy)) / 2);
    const RECT target{x, y, x + cell_w, y + size.cy};
    const RECT source{cell * cell_w, 0, (cell + 1) * cell_w, size.cy};
    gdi->DrawImageRect(dc, icon_, target, source, kModeAlpha);
    *caption_left = target.right;
    drawn = true;
  }
  if (small_icon_ != nullptr) {
    const SIZE size = CGDIResource::BitmapSize(small_icon_);
    HFONT current = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
    // The caption beside the small icon is measured in the DC's current font, not in the default
    // font used for icon_.
    const int caption_w = MeasureText(title_, current);
    const int x = left_ + (width_ - caption_w - size.cx - 5) / 2;
    const int y = top_ + (height_ - size.cy) / 2;
    const RECT target{x, y, x + size.cx, y + size.cy};
    gdi->DrawImageInRect(dc, small_icon_, target, kModeAlpha, 255);
    *caption_left = target.right;
    drawn = true;
  }
  return drawn;
}

void CButtonCtl::DrawCaption(HDC dc, COLORREF colour, bool after_icon,
                             int caption_left) const {
  if (title_.empty()) return;
  RECT box = GetRect();
  box.top += text_offset_y_;
  UINT format = kCaptionFormat;
  if (after_icon) {
    // After an icon, the caption starts 5 pixels to its right. A positive text_width_ limits the
    // box width.
    box.left = caption_left + 5;
    if (text_width_ > 0) box.right = box.left + text_width_;
    format = kCaptionAfterIconFormat;
  }
  CGDIResource* gdi = GetGDIResource();
  // Layered windows draw through the DrawTextPlus variants and, without a font, use the
  // default-colour variant. Other windows use GDI text with font_, even when font_ is null.
  if (layered_) {
    if (font_ != nullptr) {
      gdi->DrawTextPlus(dc, title_, box, font_, colour, format);
    } else {
      gdi->DrawTextPlusDefaultColour(dc, title_, box, colour, format);
    }
  } else {
    gdi->DrawTextGdi(dc, title_, box, font_, colour, format);
  }
}

void CButtonCtl::Draw(HDC dc) {
  // A hidden button draws nothing.
  if (!visible_) return;
  const int cell = CellOfState(state_);
  DrawStateImage(dc, cell);
  int caption_left = left_;
  const bool after_icon = DrawIcons(dc, cell, &caption_left);
  DrawCaption(dc, CaptionColour(state_), after_icon, caption_left);
}

}  // namespace uikit
