/*
 * Loads the animated static's attributes and draws it: the optional icon and title first, then the
 * current cell of the frame strip stretched over the whole control. The frame index moves by one,
 * wrapping after kFrameCount, only in a Draw that finds the control visible, a strip present and
 * the advance flag set.
 */
#include "uikit/go_round_ctl.h"

#include "uikit/gdi_resource.h"
#include "uikit/xml_helper.h"

namespace uikit {

CDUIGoRound::CDUIGoRound(HWND owner, bool layered)
    : CBaseElementCtl(owner, layered), font_(GetGDIResource()->DefaultFont()) {}

void CDUIGoRound::LoadAttributes(const TiXmlElement* element) {
  LoadCommonAttributes(element);
  background_ = CXmlHelper::ReadImage(element, "background");
  text_colour_ = CXmlHelper::ReadColour(element, "color");
  icon_ = CXmlHelper::ReadImage(element, "icon");
}

void CDUIGoRound::Draw(HDC dc) {
  if (!visible_) return;
  CGDIResource* gdi = GetGDIResource();
  RECT box = GetRect();
  UINT format = format_;
  if (icon_ != nullptr) {
    const SIZE size = CGDIResource::BitmapSize(icon_);
    gdi->DrawImage(dc, icon_, left_, top_ + (height_ - size.cy) / 2, size.cx,
                   size.cy, kModeAlpha, 255);
    // With an icon, the title starts 2 pixels to its right as one vertically centred line cut with
    // an ellipsis.
    box.left = left_ + size.cx + 2;
    format = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  }
  if (!title_.empty()) {
    if (layered_) {
      gdi->DrawTextPlus(dc, title_, box, font_, text_colour_, format);
    } else {
      gdi->DrawTextGdi(dc, title_, box, font_, text_colour_, format);
    }
  }
  if (background_ == nullptr) return;
  if (advance_) {
    advance_ = false;
    frame_ = (frame_ + 1) % kFrameCount;
  }
  const SIZE size = CGDIResource::BitmapSize(background_);
  const int cell = size.cx / kFrameCount;
  // Cells are the strip width over ten; a 40-pixel strip at frame 3 takes x 12 to 16.
  const RECT source{frame_ * cell, 0, (frame_ + 1) * cell, size.cy};
  gdi->DrawNinePart(dc, background_, GetRect(), source, 255, RECT{0, 0, 0, 0});
}

}  // namespace uikit
