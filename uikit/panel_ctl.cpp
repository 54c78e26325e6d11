/*
 * Implements the panel as a container. Children live in a ControlList the panel owns, and moves,
 * layout, visibility changes, input, ticks, commands and drawing are all forwarded to that list.
 * Children are stored in window coordinates. AddChild offsets each new child by the panel's
 * origin, and every later move shifts the children by the panel's own delta. The destructor
 * destroys all children.
 */
#include "uikit/panel_ctl.h"

#include "uikit/gdi_resource.h"
#include "uikit/xml_helper.h"

namespace uikit {

CPanelCtl::CPanelCtl(HWND owner, bool layered)
    : CBaseElementCtl(owner, layered) {
  kind_ = kKindPanel;
  ticking_ = true;
  children_.set_owner(owner);
}

CPanelCtl::~CPanelCtl() { children_.DestroyAll(); }

void CPanelCtl::LoadAttributes(const TiXmlElement* element) {
  LoadCommonAttributes(element);
  background_ = CXmlHelper::ReadImage(element, "background");
  back_colour_ = CXmlHelper::ReadColour(element, "backcolor");
  border_colour_ = CXmlHelper::ReadColour(element, "bordercolor");
  border_ = CXmlHelper::ReadInt(element, "border") == 1;
  children_.set_owner(owner_);
}

void CPanelCtl::AddChild(CBaseElementCtl* child) {
  if (child == nullptr) return;
  // Geometry arrives relative to the panel: a child at (10,5) in a panel at (6,246) ends up at
  // (16,251).
  child->SetPosition(child->left() + left_, child->top() + top_, child->width(),
                     child->height());
  children_.Add(child);
}

void CPanelCtl::ShiftChildren(int dx, int dy) {
  // Nothing to shift when the origin is unchanged, as in a size-only change.
  if (dx == 0 && dy == 0) return;
  for (size_t i = 0; i < children_.size(); ++i) {
    CBaseElementCtl* child = children_.at(i);
    child->SetPosition(child->left() + dx, child->top() + dy, child->width(),
                       child->height());
  }
}

void CPanelCtl::SetVisible(bool visible) {
  // A call with the current value returns early. A child hidden separately therefore stays hidden
  // until the panel's visibility actually flips.
  if (visible_ == visible) return;
  visible_ = visible;
  for (size_t i = 0; i < children_.size(); ++i)
    children_.at(i)->SetVisible(visible);
  Invalidate(true);
}

void CPanelCtl::SetPosition(int x, int y, int width, int height) {
  // The delta must be taken before the base stores the new origin. Read afterwards, it would be
  // zero and the children would not move.
  const int dx = x - left_;
  const int dy = y - top_;
  CBaseElementCtl::SetPosition(x, y, width, height);
  ShiftChildren(dx, dy);
}

void CPanelCtl::SetRect(int left, int top, int right, int bottom) {
  // Routed through SetPosition so the children shift too.
  SetPosition(left, top, right - left, bottom - top);
}

CBaseElementCtl* CPanelCtl::FocusOnly(CBaseElementCtl* control) {
  // Focuses through the base, then has the child list move its focus to the same control. The
  // argument is returned unchanged.
  CBaseElementCtl::FocusOnly(control);
  children_.FocusTo(control);
  return control;
}

void CPanelCtl::Relayout(int old_w, int old_h, int new_w, int new_h) {
  // The old origin and size are saved before the base relayout overwrites them; each child needs
  // both to convert and lay out.
  const int old_left = left_;
  const int old_top = top_;
  const int old_panel_w = width_;
  const int old_panel_h = height_;
  CBaseElementCtl::Relayout(old_w, old_h, new_w, new_h);
  for (size_t i = 0; i < children_.size(); ++i) {
    CBaseElementCtl* child = children_.at(i);
    // Into panel coordinates, lay out inside the panel, back out with the
    // panel's new origin.
    child->SetPosition(child->left() - old_left, child->top() - old_top,
                       child->width(), child->height());
    // Children lay out against the panel's old and new size, not the window's.
    child->Relayout(old_panel_w, old_panel_h, width_, height_);
    child->SetPosition(child->left() + left_, child->top() + top_,
                       child->width(), child->height());
  }
}

// Events pass to the child list with unchanged window coordinates, which match how the children
// are stored.
void CPanelCtl::OnMouseDown(UINT keys, int x, int y) {
  children_.LeftDown(keys, x, y);
}
void CPanelCtl::OnMouseUp(UINT keys, int x, int y) {
  children_.LeftUp(keys, x, y);
}
void CPanelCtl::OnRightMouseUp(UINT keys, int x, int y) {
  children_.RightUp(keys, x, y);
}
void CPanelCtl::OnDoubleClick(UINT keys, int x, int y) {
  children_.DoubleClick(keys, x, y);
}
void CPanelCtl::OnMouseWheel(UINT keys, int delta, int x, int y) {
  children_.Wheel(keys, delta, x, y);
}
void CPanelCtl::OnMouseMove(UINT keys, int x, int y) {
  children_.MouseMove(keys, x, y);
}
void CPanelCtl::OnMouseLeave() { children_.LeaveHovered(); }
void CPanelCtl::OnKeyDown(WPARAM key) { children_.KeyDown(key); }
void CPanelCtl::OnKeyUp(WPARAM key) { children_.KeyUp(key); }
void CPanelCtl::OnTick() { children_.Tick(); }
void CPanelCtl::OnWindowMoved() { children_.WindowMoved(); }
void CPanelCtl::OnCommand(WPARAM a, LPARAM b, WPARAM c, LPARAM d) {
  children_.Broadcast(a, b, c, d);
}

void CPanelCtl::Draw(HDC dc) {
  if (!visible_) return;
  CGDIResource* gdi = GetGDIResource();
  const RECT box = GetRect();
  // Layered owners draw the box only when border is set and never draw the background image.
  // Non-layered owners always draw the box, then the nine-part image over it.
  if (layered_) {
    if (border_) gdi->DrawRectanglePlus(dc, box, border_colour_, back_colour_);
  } else {
    gdi->DrawRectangle(dc, box, border_colour_, back_colour_);
    if (background_ != nullptr) {
      const SIZE size = CGDIResource::BitmapSize(background_);
      gdi->DrawNinePart(dc, background_, box, RECT{0, 0, size.cx, size.cy}, 255,
                        RECT{10, 10, 10, 10});
    }
  }
  // Children draw last, over the panel's box and background.
  children_.DrawAll(dc);
}

}  // namespace uikit
