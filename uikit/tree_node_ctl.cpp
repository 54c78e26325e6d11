/*
 * Draws one tree row and follows the mouse through a four-value state that only SetState changes,
 * repainting on each real change. Draw paints in a fixed order: the row fill (accent for selected
 * or pressed, tint for hover), then the branch square when the node has children, then the title.
 * Each of the three steps picks a GDI+ call on a layered surface and a plain GDI call otherwise.
 * AddChild keeps ownership of the children in a vector and links each new child as the previous
 * last child's next sibling.
 */
#include "uikit/tree_node_ctl.h"

#include "uikit/gdi_resource.h"

namespace uikit {

namespace {

constexpr COLORREF kSelectedFill = RGB(0, 150, 214);
constexpr COLORREF kHoverFill = RGB(221, 241, 250);
constexpr COLORREF kText = RGB(40, 44, 52);
constexpr COLORREF kSelectedText = RGB(255, 255, 255);
constexpr COLORREF kDisabledText = RGB(153, 153, 153);
constexpr COLORREF kBranchMark = RGB(120, 128, 140);
// Text starts this far right of the row's left edge, after the mark.
constexpr int kTextIndent = 16;
// Side of the square branch mark in pixels; it is drawn from left_ + 4 to left_ + 10, so it ends
// before the text indent of 16.
constexpr int kMarkSize = 6;

}  // namespace

CTreeNodeCtl::CTreeNodeCtl(HWND owner, bool layered, int level)
    : CBaseElementCtl(owner, layered), level_(level) {}

CTreeNodeCtl* CTreeNodeCtl::AddChild(std::unique_ptr<CTreeNodeCtl> child) {
  // A null child returns null and leaves the children and sibling links unchanged.
  if (!child) return nullptr;
  CTreeNodeCtl* added = child.get();
  // The link is made before the push, while back() is still the previous last child; the new
  // child's own next sibling is left as it is.
  if (!children_.empty()) children_.back()->set_next_sibling(added);
  children_.push_back(std::move(child));
  return added;
}

void CTreeNodeCtl::Enable(bool enable) {
  SetState(enable ? kNormal : kDisabled);
}

void CTreeNodeCtl::SetState(int state) {
  // An unchanged state returns early, so repeated moves over a hovered row cause no repaint.
  if (state_ == state) return;
  state_ = state;
  Invalidate(true);
}

void CTreeNodeCtl::OnMouseDown(UINT, int, int) {
  if (state_ != kDisabled) SetState(kPressed);
}

void CTreeNodeCtl::OnMouseUp(UINT, int, int) {
  if (state_ != kDisabled) SetState(kHover);
}

void CTreeNodeCtl::OnMouseMove(UINT keys, int x, int y) {
  // A pressed row stays pressed while the mouse moves, so it keeps its highlight until the button
  // is released.
  if (state_ != kDisabled && state_ != kPressed) SetState(kHover);
  CBaseElementCtl::OnMouseMove(keys, x, y);
}

void CTreeNodeCtl::OnMouseLeave() {
  if (state_ != kDisabled) SetState(kNormal);
  CBaseElementCtl::OnMouseLeave();
}

void CTreeNodeCtl::Draw(HDC dc) {
  if (!visible_) return;
  CGDIResource* gdi = GetGDIResource();
  const RECT row = GetRect();
  COLORREF text = state_ == kDisabled ? kDisabledText : kText;
  // Selected and pressed rows share the accent fill and white text; hover only tints the row and
  // keeps the normal text colour.
  const bool highlighted = selected_ || state_ == kPressed;
  if (highlighted || state_ == kHover) {
    const COLORREF fill = highlighted ? kSelectedFill : kHoverFill;
    if (highlighted) text = kSelectedText;
    // GDI+ keeps the alpha of a layered surface; GDI would zero it.
    if (layered_) {
      gdi->DrawRectanglePlus(dc, row, fill, fill);
    } else {
      gdi->DrawRectangle(dc, row, fill, fill);
    }
  }
  if (HasChildren()) {
    // Centres the mark vertically: for a row 20 high, y = top_ + 7 and the mark covers top_ + 7 to
    // top_ + 13.
    const int y = top_ + (height_ - kMarkSize) / 2;
    const RECT mark{left_ + 4, y, left_ + 4 + kMarkSize, y + kMarkSize};
    const COLORREF colour = highlighted ? kSelectedText : kBranchMark;
    if (layered_) {
      gdi->DrawRectanglePlus(dc, mark, colour, colour);
    } else {
      gdi->DrawRectangle(dc, mark, colour, colour);
    }
  }
  // An untitled row draws only its fill and mark.
  if (title_.empty()) return;
  RECT box = row;
  box.left += kTextIndent;
  const UINT format = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  if (layered_) {
    gdi->DrawTextPlus(dc, title_, box, gdi->DefaultFont(), text, format);
  } else {
    gdi->DrawTextGdi(dc, title_, box, gdi->DefaultFont(), text, format);
  }
}

}  // namespace uikit
