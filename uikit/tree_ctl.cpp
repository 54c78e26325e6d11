/*
 * Owns a tree of node controls and keeps it laid out, hit-tested, hover-tracked and drawn.
 * Top-level nodes live in `nodes_` and children belong to their parents. Any change to the
 * structure or the tree's geometry runs LayoutNodes, so each node's rectangle always matches its
 * row. `hovered_` and `selected_` are raw pointers into that tree, so ClearNodes resets them
 * before the nodes go. Draw paints every node into an off-screen surface and then copies the part
 * selected by `scroll_offset_` to the target DC.
 */
#include "uikit/tree_ctl.h"

#include "uikit/layered_surface.h"
#include "uikit/tree_node_ctl.h"
#include "uikit/ui_messages.h"
#include "uikit/xml_helper.h"

namespace uikit {

namespace {

// Whether `node` is `wanted` or one of its descendants is.
bool Holds(const CTreeNodeCtl* node, const CTreeNodeCtl* wanted) {
  // The search goes depth-first through the whole subtree, so its cost grows with the subtree's
  // size.
  if (node == wanted) return true;
  for (const auto& child : node->children()) {
    if (Holds(child.get(), wanted)) return true;
  }
  return false;
}

CTreeNodeCtl* FindById(const TreeNodeList& nodes, const std::wstring& id) {
  for (const auto& node : nodes) {
    // Checks a node before its children, so the first match in depth-first row order wins.
    if (node->GetId() == id) return node.get();
    if (CTreeNodeCtl* found = FindById(node->children(), id)) return found;
  }
  return nullptr;
}

// Rows in depth-first order from `*row` on; x from the tree's left edge.
void LayoutRows(const TreeNodeList& nodes, int left, int top, int right,
                int* row) {
  for (const auto& node : nodes) {
    // Example: the tree is at left 10, top 40, width 200, and "puzzles" is level 2 in row 2. Then
    // x = 10 + 4 + 2 × 16 = 46, y = 40 + 4 + 2 × 24 = 92 and width = 210 − 4 − 46 = 160.
    const int x = left + CTreeCtl::kMargin + node->level() * CTreeCtl::kIndent;
    const int y = top + CTreeCtl::kMargin + *row * CTreeCtl::kRowHeight;
    const int width = right - CTreeCtl::kMargin - x;
    // A node indented past the right margin gets width 0 instead of a negative width.
    node->SetPosition(x, y, width > 0 ? width : 0, CTreeCtl::kRowHeight);
    ++*row;
    LayoutRows(node->children(), left, top, right, row);
  }
}

void DrawNodes(const TreeNodeList& nodes, HDC dc) {
  for (const auto& node : nodes) {
    if (node->IsVisible()) node->Draw(dc);
    // Children are visited even when their parent is hidden, so a visible child of a hidden node
    // still draws.
    DrawNodes(node->children(), dc);
  }
}

}  // namespace

const wchar_t CTreeCtl::kKindTree[] = L"DUITree";

CTreeNodeCtl* FindTreeNodeAt(const TreeNodeList& nodes, int x, int y) {
  for (const auto& node : nodes) {
    if (node->IsVisible() && node->Contains(x, y)) return node.get();
    if (node->HasChildren()) {
      if (CTreeNodeCtl* found = FindTreeNodeAt(node->children(), x, y))
        return found;
    }
  }
  return nullptr;
}

CTreeCtl::CTreeCtl(HWND owner, bool layered) : CBaseElementCtl(owner, layered) {
  // Makes GetKind report "DUITree".
  kind_ = kKindTree;
}

CTreeCtl::~CTreeCtl() = default;

void CTreeCtl::LoadAttributes(const TiXmlElement* element) {
  LoadCommonAttributes(element);
  background_ = CXmlHelper::ReadImage(element, "background");
  // Nodes added before the attributes load are moved to the tree's place described in the XML.
  LayoutNodes();
}

CTreeNodeCtl* CTreeCtl::AddNode(CTreeNodeCtl* parent, const std::wstring& id,
                                const std::wstring& title) {
  if (parent != nullptr) {
    bool ours = false;
    // A parent is accepted only if one of this tree's top-level subtrees holds it. A node from
    // another tree, or a free-standing one, gets null.
    for (const auto& node : nodes_) ours = ours || Holds(node.get(), parent);
    if (!ours) return nullptr;
  }
  auto node = std::make_unique<CTreeNodeCtl>(
      owner_, layered_, parent == nullptr ? 0 : parent->level() + 1);
  node->SetId(id);
  node->SetTitle(title);
  CTreeNodeCtl* added = nullptr;
  if (parent != nullptr) {
    added = parent->AddChild(std::move(node));
  } else {
    added = node.get();
    // Top-level nodes have no parent to keep the sibling chain, so the previous last node is
    // linked to the new one here.
    if (!nodes_.empty()) nodes_.back()->set_next_sibling(added);
    nodes_.push_back(std::move(node));
  }
  // Every row below the new node moves down one row, so all rows are laid out again.
  LayoutNodes();
  Invalidate(true);
  return added;
}

void CTreeCtl::ClearNodes() {
  // These pointers are cleared first because `nodes_.clear()` destroys the nodes they point at.
  hovered_ = nullptr;
  selected_ = nullptr;
  nodes_.clear();
  Invalidate(true);
}

CTreeNodeCtl* CTreeCtl::FindNode(const std::wstring& id) const {
  return FindById(nodes_, id);
}

CTreeNodeCtl* CTreeCtl::NodeAt(int x, int y) const {
  // Adding the offset turns the screen point into an unscrolled row point. With offset 24 (one
  // row), the middle of row 0 hits row 1.
  return FindTreeNodeAt(nodes_, x, y + scroll_offset_);
}

void CTreeCtl::SelectNode(CTreeNodeCtl* node) {
  if (selected_ != nullptr && selected_ != node) {
    selected_->SetSelected(false);
    // A disabled node keeps kDisabled and does not fall back to normal.
    if (selected_->state() != CTreeNodeCtl::kDisabled)
      selected_->SetState(CTreeNodeCtl::kNormal);
  }
  selected_ = node;
  if (node != nullptr) node->SetSelected(true);
  Invalidate(true);
}

void CTreeCtl::SetExtraControl(CBaseElementCtl* control) {
  // The previous extra control is deleted here.
  extra_.reset(control);
  Invalidate(true);
}

void CTreeCtl::SetScrollOffset(int offset) {
  if (offset < 0) offset = 0;
  // The bound is the tree's own height, not the height of its rows: with height 160, −5 becomes 0
  // and 10000 becomes 160.
  if (offset > height_) offset = height_;
  scroll_offset_ = offset;
  Invalidate(true);
}

void CTreeCtl::LayoutNodes() {
  int row = 0;
  LayoutRows(nodes_, left_, top_, left_ + width_, &row);
}

void CTreeCtl::SetRect(int left, int top, int right, int bottom) {
  CBaseElementCtl::SetRect(left, top, right, bottom);
  LayoutNodes();
}

void CTreeCtl::SetPosition(int x, int y, int width, int height) {
  CBaseElementCtl::SetPosition(x, y, width, height);
  LayoutNodes();
}

void CTreeCtl::Relayout(int old_w, int old_h, int new_w, int new_h) {
  CBaseElementCtl::Relayout(old_w, old_h, new_w, new_h);
  LayoutNodes();
}

void CTreeCtl::LeaveHoveredNode() {
  CTreeNodeCtl* previous = hovered_;
  hovered_ = nullptr;
  if (previous == nullptr) return;
  previous->OnMouseLeave();
  // With no owner window, the node still gets its leave, but no tooltip or cursor message is sent.
  if (owner_ == nullptr) return;
  // wparam 0 with no text hides the tooltip.
  SendMessageW(owner_, WM_UI_TOOLTIP, 0, 0);
  SendMessageW(owner_, WM_UI_CURSOR,
               reinterpret_cast<WPARAM>(previous->GetCursor()), 0);
}

void CTreeCtl::OnMouseMove(UINT keys, int x, int y) {
  CBaseElementCtl::OnMouseMove(keys, x, y);
  CTreeNodeCtl* now = NodeAt(x, y);
  // On the same node, the move is only forwarded: no messages go out and nothing repaints.
  if (now == hovered_) {
    if (now != nullptr) now->OnMouseMove(keys, x, y);
    return;
  }
  LeaveHoveredNode();
  if (now != nullptr) {
    now->OnMouseMove(keys, x, y);
    if (owner_ != nullptr) {
      SendMessageW(owner_, WM_UI_TOOLTIP, 1,
                   reinterpret_cast<LPARAM>(now->GetTip().c_str()));
      SendMessageW(owner_, WM_UI_CURSOR,
                   reinterpret_cast<WPARAM>(now->GetCursor()), 0);
    }
  }
  hovered_ = now;
  Invalidate(true);
}

void CTreeCtl::OnMouseLeave() {
  // The mouse left the tree, so it left the hovered node too.
  if (hovered_ != nullptr) {
    hovered_->OnMouseLeave();
    hovered_ = nullptr;
    Invalidate(true);
  }
  CBaseElementCtl::OnMouseLeave();
}

void CTreeCtl::OnMouseDown(UINT keys, int x, int y) {
  CTreeNodeCtl* node = NodeAt(x, y);
  // A press on empty space returns before SelectNode, so the current selection stays.
  if (node == nullptr) return;
  SelectNode(node);
  node->OnMouseDown(keys, x, y);
}

void CTreeCtl::OnMouseUp(UINT keys, int x, int y) {
  // Release only forwards to the node; it never changes the selection.
  if (CTreeNodeCtl* node = NodeAt(x, y)) node->OnMouseUp(keys, x, y);
}

void CTreeCtl::Draw(HDC dc) {
  if (!visible_ || width_ <= 0 || height_ <= 0) return;
  LayeredSurface surface;
  // The bitmap is twice the height, so the copy of `height_` rows starting at any offset up to
  // `height_` stays inside it. At most it reads up to row 2 × height − 1.
  if (!surface.Create(width_, 2 * height_)) return;
  surface.FillOpaque(RECT{0, 0, width_, height_}, RGB(255, 255, 255));
  // Nodes draw at their rows in owner coordinates: move the origin so that
  // the tree's top-left corner lands on the bitmap's.
  POINT old_origin = {};
  // Shifting the origin by the tree's corner maps owner coordinates into the bitmap. The node at
  // (46, 92) lands at (36, 52).
  SetWindowOrgEx(surface.dc(), left_, top_, &old_origin);
  DrawNodes(nodes_, surface.dc());
  if (extra_ && extra_->IsVisible()) extra_->Draw(surface.dc());
  SetWindowOrgEx(surface.dc(), old_origin.x, old_origin.y, nullptr);
  // Pending GDI drawing on the surface is flushed before the surface is read as a copy source.
  GdiFlush();
  BitBlt(dc, left_, top_, width_, height_, surface.dc(), 0, scroll_offset_,
         SRCCOPY);
}

}  // namespace uikit
