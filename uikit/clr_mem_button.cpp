/*
 * Draws a button whose icon strip holds eleven equal cells, choosing one cell from the current
 * physical memory load and drawing it beside the state image and caption. Draw first refreshes the
 * cell through UpdateGaugeCell, then draws the state image, the gauge and the caption.
 * UpdateGaugeCell skips the system query only when a cell is already chosen, the button is hovered
 * or pressed and refresh_ is clear, so the gauge holds still under the pointer. DrawGauge and the
 * caption placement in Draw use the same centring arithmetic, so the cell and the text sit
 * together as one centred group.
 */
#include "uikit/clr_mem_button.h"

#include <algorithm>

#include "uikit/gdi_resource.h"

namespace uikit {

namespace {

// Cell count of the icon strip; the cell width is the bitmap width divided by this, so a 330-pixel
// strip gives 30-pixel cells.
constexpr int kGaugeCells = 11;

}  // namespace

CClrMemButton::CClrMemButton(HWND owner, bool layered)
    : CButtonCtl(owner, layered) {}

int CClrMemButton::GaugeCell(int load_percent) {
  // Negative loads count as 0, then each full ten percent moves one cell up from cell 1, capped at
  // 10: 0 and 9 give 1, 55 gives 6, 99 and 100 give 10. Cell 0 is never chosen here.
  return std::min(kGaugeCells - 1, std::max(0, load_percent) / 10 + 1);
}

int CClrMemButton::MemoryLoadPercent(const MEMORYSTATUSEX& status) {
  // Avoids dividing by zero; a zero total reads as no load.
  if (status.ullTotalPhys == 0) return 0;
  const unsigned long long used = status.ullTotalPhys - status.ullAvailPhys;
  // Integer division truncates: 8000 total with 2000 available gives 6000 * 100 / 8000 = 75.
  return static_cast<int>(used * 100 / status.ullTotalPhys);
}

void CClrMemButton::UpdateGaugeCell() {
  // A gauge_cell_ of -1 means no cell yet; DrawGauge draws nothing while it is negative.
  if (gauge_cell_ != -1 && (state_ == kPressed || state_ == kHover) &&
      !refresh_)
    return;
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof(status);
  // On failure the previous cell and refresh_ stay as they were.
  if (!GlobalMemoryStatusEx(&status)) return;
  gauge_cell_ = GaugeCell(MemoryLoadPercent(status));
  refresh_ = false;
}

void CClrMemButton::DrawGauge(HDC dc) const {
  if (icon_ == nullptr || gauge_cell_ < 0) return;
  const SIZE size = CGDIResource::BitmapSize(icon_);
  const int cell_w = size.cx / kGaugeCells;
  CGDIResource* gdi = GetGDIResource();
  const int caption_w =
      title_.empty() ? 0 : MeasureText(title_, gdi->DefaultFont()) + 5;
  // Centres the cell-plus-caption group: width 200, cell 30, caption 60 gives left_ + 55; a group
  // wider than the button starts at left_.
  const int x = left_ + std::max(0, (width_ - cell_w - caption_w) / 2);
  const int y = top_ + std::max(0, (height_ - static_cast<int>(size.cy)) / 2);
  const RECT target{x, y, x + cell_w, y + size.cy};
  const RECT source{gauge_cell_ * cell_w, 0, (gauge_cell_ + 1) * cell_w,
                    size.cy};
  gdi->DrawImageRect(dc, icon_, target, source, kModeAlpha);
}

void CClrMemButton::Draw(HDC dc) {
  if (!visible_) return;
  UpdateGaugeCell();
  // Maps the low two bits of state_ to a state image index: 0 to 0, 1 to 2, 2 to 1, 3 to 3.
  static const int kCells[] = {0, 2, 1, 3};
  DrawStateImage(dc, kCells[state_ & 3]);
  DrawGauge(dc);
  if (title_.empty()) return;
  // The disabled state keeps the normal caption colour; always font 1.
  const COLORREF colour =
      state_ == kDisabled ? text_colour_ : CaptionColour(state_);
  RECT box = GetRect();
  box.top += text_offset_y_;
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  if (icon_ != nullptr) {
    const SIZE size = CGDIResource::BitmapSize(icon_);
    const int cell_w = size.cx / kGaugeCells;
    const int caption_w =
        MeasureText(title_, GetGDIResource()->DefaultFont()) + 5;
    // Same x as DrawGauge plus the cell and a five-pixel gap; with an icon the caption is
    // left-aligned from there instead of centred in the whole rectangle.
    box.left =
        left_ + std::max(0, (width_ - cell_w - caption_w) / 2) + cell_w + 5;
    format = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  }
  CGDIResource* gdi = GetGDIResource();
  if (layered_) {
    gdi->DrawTextPlusDefaultColour(dc, title_, box, colour, format);
  } else {
    gdi->DrawTextDefaultEx(dc, title_.c_str(), box, colour);
  }
}

}  // namespace uikit
