// CTreeCtl: a tree of nodes (element "tree", at window level in the dialog
// host only). Nodes are controls (CTreeNodeCtl) added by code; the
// description gives only the tree's place.
//
// Each node is one row: rows follow each other top-down in depth-first
// order (a node, then its children, then its next sibling), indented by
// depth. The tree tracks the hovered node like a control list tracks its
// controls (leave, tooltip and cursor messages to the owner) and keeps one
// selected node: a press selects the node under the mouse and clears the
// mark of the previous one.
//
// Drawing goes through a memory bitmap twice the tree's height: its upper
// half is white, the nodes draw into it at their row positions, then the
// window of the tree's size starting at the scroll offset is copied to the
// screen. The bitmap is a 32-bit surface whose white is opaque, and nodes
// in layered owners draw with GDI+, so the copy keeps its alpha in a
// layered window.
//
// Description attributes (besides the common ones):
//   attribute   syntax  default  meaning
//   background  image   none     read and kept; not drawn
// Example: <tree id="id_tree" left="10" top="40" width="280" height="250"/>
//
// Threads: UI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uikit/base_element_ctl.h"

namespace uikit {

class CTreeNodeCtl;

using TreeNodeList = std::vector<std::unique_ptr<CTreeNodeCtl>>;

// The node under (x, y) among `nodes` and their descendants: a visible node
// whose row contains the point wins, else the search goes into its
// children, node by node in sibling order. Null when none.
CTreeNodeCtl* FindTreeNodeAt(const TreeNodeList& nodes, int x, int y);

class CTreeCtl : public CBaseElementCtl {
 public:
  static constexpr int kRowHeight = 24;
  static constexpr int kIndent = 16;
  static constexpr int kMargin = 4;
  static const wchar_t kKindTree[];

  CTreeCtl(HWND owner, bool layered);
  ~CTreeCtl() override;

  void LoadAttributes(const TiXmlElement* element) override;

  // Adds a node with `id` and `title` after the last child of `parent`
  // (null: after the last top-level node) and lays the rows out again.
  // The tree owns the node; returns it (null when `parent` is not a node
  // of this tree).
  CTreeNodeCtl* AddNode(CTreeNodeCtl* parent, const std::wstring& id,
                        const std::wstring& title);
  // Removes every node (and the hovered and selected marks).
  void ClearNodes();
  const TreeNodeList& nodes() const { return nodes_; }
  // First node with this id in row order, or null.
  CTreeNodeCtl* FindNode(const std::wstring& id) const;
  // The node under the owner client point (x, y) as it is on screen, with
  // the scroll offset applied; null when none.
  CTreeNodeCtl* NodeAt(int x, int y) const;
  CTreeNodeCtl* hovered_node() const { return hovered_; }
  CTreeNodeCtl* selected_node() const { return selected_; }
  // Selects `node` (null clears the selection): the previous node loses
  // its mark and, unless disabled, goes back to state 0. Repaints.
  void SelectNode(CTreeNodeCtl* node);

  // A control drawn after the nodes (taken over; null removes it).
  void SetExtraControl(CBaseElementCtl* control);
  // Pixels the rows are scrolled up, kept within 0..height. Repaints.
  void SetScrollOffset(int offset);
  int scroll_offset() const { return scroll_offset_; }
  HBITMAP background() const { return background_; }

  void SetRect(int left, int top, int right, int bottom) override;
  void SetPosition(int x, int y, int width, int height) override;
  void Relayout(int old_w, int old_h, int new_w, int new_h) override;
  void OnMouseMove(UINT keys, int x, int y) override;
  void OnMouseLeave() override;
  void OnMouseDown(UINT keys, int x, int y) override;
  void OnMouseUp(UINT keys, int x, int y) override;
  void Draw(HDC dc) override;

 private:
  // Gives every node its row rectangle.
  void LayoutNodes();
  // The hovered node leaves: its OnMouseLeave, then the tooltip is hidden
  // and its cursor announced to the owner.
  void LeaveHoveredNode();

  TreeNodeList nodes_;
  CTreeNodeCtl* hovered_ = nullptr;
  CTreeNodeCtl* selected_ = nullptr;
  std::unique_ptr<CBaseElementCtl> extra_;
  int scroll_offset_ = 0;
  HBITMAP background_ = nullptr;
};

}  // namespace uikit
