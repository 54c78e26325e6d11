/*
 * Tab button built on the button control. The strip's SetSelected drives the pressed look, a
 * completed press-and-release selects through the strip, and leaving the tab restores the look
 * from the selected mark instead of the hover state. Non-layered repaints cover a slightly grown
 * rectangle.
 */
#include "uikit/tab_ctl.h"

#include "uikit/gdi_resource.h"
#include "uikit/tab_list_ctl.h"

namespace uikit {

CTabCtl::CTabCtl(HWND owner, bool layered, CTabListCtl* tab_list)
    : CButtonCtl(owner, layered),
      tab_list_(tab_list),
      update_image_(GetGDIResource()->LoadSkinImage(L"TABUPDATE")) {
  kind_.clear();
}

void CTabCtl::SetSelected(bool selected) {
  selected_ = selected;
  if (state_ == kDisabled) return;
  pressed_ = selected;
  SetState(selected ? kPressed : kNormal);
}

void CTabCtl::OnMouseUp(UINT keys, int x, int y) {
  if (tab_list_ == nullptr) {
    CButtonCtl::OnMouseUp(keys, x, y);
    return;
  }
  // Both the press mark and the pressed state are needed. A press that left the tab was reset by
  // OnMouseLeave, so releasing it later gives no click.
  if (state_ == kDisabled || !pressed_ || state_ != kPressed) return;
  NotifyClicked();
  tab_list_->SelectTab(id_);
}

void CTabCtl::OnMouseLeave() {
  hover_mark_ = false;
  if (state_ == kDisabled) return;
  // A press that was not released here selected nothing: only the selected
  // tab keeps the pressed look.
  pressed_ = selected_;
  SetState(selected_ ? kPressed : kNormal);
}

void CTabCtl::Invalidate(bool now) {
  if (owner_ == nullptr || !now) return;
  if (layered_) {
    CButtonCtl::Invalidate(now);
    return;
  }
  RECT rect = GetRect();
  // Grown 2 pixels up and 2 to the right, so an image overhanging the tab there is repainted too.
  rect.top -= 2;
  rect.right += 2;
  InvalidateRect(owner_, &rect, TRUE);
}

}  // namespace uikit
