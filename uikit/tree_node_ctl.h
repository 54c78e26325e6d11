// CTreeNodeCtl: one node of a tree (CTreeCtl). A node is a control with its
// own rectangle (one row of the tree, in owner client coordinates, before
// the tree's scroll offset), its children and a next sibling.
//
// States like a button's: normal (0), pressed (1), hover (2), disabled (3);
// the tree adds the selected mark. A node draws its row: a selected node in
// the accent colour with white text, a hovered node lightly tinted, a node
// with children with a small square before its text.
//
// Nodes are made by code (CTreeCtl::AddNode), never from a description.
//
// Threads: UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "uikit/base_element_ctl.h"

namespace uikit {

class CTreeNodeCtl : public CBaseElementCtl {
 public:
  enum State { kNormal = 0, kPressed = 1, kHover = 2, kDisabled = 3 };

  // `level` is the depth in the tree: 0 for a top-level node.
  CTreeNodeCtl(HWND owner, bool layered, int level);

  int level() const { return level_; }
  // Appends a child (taken over) after the last one and links it as that
  // one's next sibling; returns it.
  CTreeNodeCtl* AddChild(std::unique_ptr<CTreeNodeCtl> child);
  const std::vector<std::unique_ptr<CTreeNodeCtl>>& children() const {
    return children_;
  }
  bool HasChildren() const { return !children_.empty(); }
  CTreeNodeCtl* first_child() const {
    return children_.empty() ? nullptr : children_.front().get();
  }
  CTreeNodeCtl* next_sibling() const { return next_sibling_; }
  void set_next_sibling(CTreeNodeCtl* next) { next_sibling_ = next; }

  int state() const { return state_; }
  // Disabled (3) or normal (0); repaints on a change.
  void Enable(bool enable);
  void SetState(int state);
  bool selected() const { return selected_; }
  void SetSelected(bool selected) { selected_ = selected; }

  void OnMouseDown(UINT keys, int x, int y) override;
  void OnMouseUp(UINT keys, int x, int y) override;
  void OnMouseMove(UINT keys, int x, int y) override;
  void OnMouseLeave() override;
  void Draw(HDC dc) override;

 private:
  int level_;
  std::vector<std::unique_ptr<CTreeNodeCtl>> children_;
  CTreeNodeCtl* next_sibling_ = nullptr;
  int state_ = kNormal;
  bool selected_ = false;
};

}  // namespace uikit
