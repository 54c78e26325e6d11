/*
 * Draws a progress bar in layers: track, fill, marker, then the percentage text. Each layer uses
 * an image when the description gives one and a solid box otherwise. The static helpers hold the
 * arithmetic: FillWidth scales the fillable length, MarkerLeft centres the marker on the fill's
 * end plus an offset, and PercentText formats one decimal. SetProgress only stores the fraction
 * and invalidates, so the next paint reads fraction_.
 */
#include "uikit/progress_ctl.h"

#include <cwchar>

#include "uikit/gdi_resource.h"
#include "uikit/xml_helper.h"

namespace uikit {

CProgressCtl::CProgressCtl(HWND owner, bool layered)
    : CBaseElementCtl(owner, layered) {
  active_ = false;
}

void CProgressCtl::LoadAttributes(const TiXmlElement* element) {
  LoadCommonAttributes(element);
  track_image_ = CXmlHelper::ReadImage(element, "background");
  fill_image_ = CXmlHelper::ReadImage(element, "progress");
  length_ = CXmlHelper::ReadInt(element, "progress_width");
  marker_image_ = CXmlHelper::ReadImage(element, "image");
  marker_offset_ = CXmlHelper::ReadInt(element, "lightpointdela");
  // The bar never takes the mouse, whatever the description says.
  active_ = false;
}

void CProgressCtl::SetProgress(float fraction) {
  fraction_ = fraction;
  Invalidate(true);
}

int CProgressCtl::FillWidth(int length, float fraction) {
  // Truncates toward zero: length 405 gives 202 pixels at 0.5 and 404 at 0.999.
  return static_cast<int>(length * fraction);
}

int CProgressCtl::MarkerLeft(int left, int length, float fraction, int offset,
                             int marker_width) {
  // Example: left 20, length 405, fraction 0.5, offset -6 and marker width 12 give 20 + 202 - 6 -
  // 6 = 210.
  return left + FillWidth(length, fraction) + offset - marker_width / 2;
}

std::wstring CProgressCtl::PercentText(float fraction) {
  wchar_t text[24];
  // One decimal and a literal percent sign: 0.4567 prints "45.7%".
  swprintf(text, sizeof(text) / sizeof(text[0]), L"%.1f%%",
           static_cast<double>(fraction) * 100.0);
  return text;
}

void CProgressCtl::DrawBox(HDC dc, const RECT& box, COLORREF colour) const {
  if (layered_) {
    GetGDIResource()->DrawRectanglePlus(dc, box, colour, colour);
  } else {
    GetGDIResource()->DrawRectangle(dc, box, colour, colour);
  }
}

void CProgressCtl::Draw(HDC dc) {
  if (!visible_) return;
  CGDIResource* gdi = GetGDIResource();
  if (track_image_ != nullptr) {
    // The track spans length_ pixels, not the control's width_.
    gdi->DrawImage(dc, track_image_, left_, top_, length_, height_, kModeAlpha,
                   255);
  } else {
    DrawBox(dc, RECT{left_, top_, left_ + length_, top_ + height_},
            track_colour_);
  }
  const int fill = FillWidth(length_, fraction_);
  if (fill_image_ != nullptr) {
    const SIZE size = CGDIResource::BitmapSize(fill_image_);
    // A zero fill draws nothing. The fill image takes the bitmap's own height, not height_.
    if (fill > 0) {
      gdi->DrawImage(dc, fill_image_, left_, top_, fill, size.cy, kModeAlpha,
                     255);
    }
  } else if (fill > 0) {
    DrawBox(dc, RECT{left_, top_, left_ + fill, top_ + height_}, fill_colour_);
  }
  if (marker_image_ != nullptr) {
    const SIZE size = CGDIResource::BitmapSize(marker_image_);
    const int x =
        MarkerLeft(left_, length_, fraction_, marker_offset_, size.cx);
    // Centres the marker on the bar by integer halving: a 2-pixel bar and a 12-pixel marker put
    // the marker's top 5 pixels above top_.
    const int y = top_ + height_ / 2 - size.cy / 2;
    gdi->DrawImage(dc, marker_image_, x, y, size.cx, size.cy, kModeAlpha, 255);
  }
  // The x bounds are not offset by the control's left: the installer's bar
  // sits 20 pixels into its panel and the text lands right of the track.
  const std::wstring text = PercentText(fraction_);
  // The text box is 55 pixels wide and 20 tall, centred vertically on top_; overflowing text is
  // cut with an ellipsis.
  const RECT box{length_ + 30, top_ - 10, length_ + 85, top_ + 10};
  const UINT format = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  if (layered_) {
    gdi->DrawTextPlus(dc, text, box, gdi->SmallFont(), RGB(250, 250, 250),
                      format);
  } else {
    gdi->DrawTextGdi(dc, text, box, gdi->SmallFont(), RGB(250, 250, 250),
                     format);
  }
}

}  // namespace uikit
