// CTabCtl: one button of a tab strip (element "tab", the children of a
// "tablist"; also allowed alone at window level in the main host, where it
// behaves like a button without a strip).
//
// A tab is a button whose pressed look doubles as its selected look: a
// release after a press inside selects it through its tab list
// (CTabListCtl::SelectTab), which gives the selected tab the pressed state
// and every other tab the normal state. The selected tab keeps the pressed
// look when the mouse leaves; a tab that was only pressed and then left
// without a release goes back to normal, because nothing selected it.
//
// Repaints: in a layered owner a tab repaints through WM_UI_LAYERED_PAINT
// like every control (an InvalidateRect would never reach a window painted
// with UpdateLayeredWindow); elsewhere it invalidates its rectangle grown
// by 2 pixels upward and to the right, where a tab image may overhang.
//
// Description attributes: those of "button" (see button_ctl.h). The image
// "TABUPDATE" is loaded at construction and kept for the driving code; the
// tab does not draw it.
// Example: <tab id="a" left="0" top="0" width="80" height="28" image="TAB"
//           title="Apps" textcolor="174,181,194" downcolor="255,255,255"/>
//
// Threads: UI thread only.
#pragma once

#include <windows.h>

#include "uikit/button_ctl.h"

namespace uikit {

class CTabListCtl;

class CTabCtl : public CButtonCtl {
 public:
  // `tab_list` is the strip the tab belongs to (not owned; it owns the
  // tab), or null for a tab on its own.
  CTabCtl(HWND owner, bool layered, CTabListCtl* tab_list = nullptr);

  CTabListCtl* tab_list() const { return tab_list_; }
  void set_tab_list(CTabListCtl* tab_list) { tab_list_ = tab_list; }
  bool selected() const { return selected_; }
  // The selected mark, set by the tab list. Unless the tab is disabled it
  // also takes the pressed look (selected) or the normal look.
  void SetSelected(bool selected);
  // "TABUPDATE", or null when the skin has none.
  HBITMAP update_image() const { return update_image_; }

  void OnMouseUp(UINT keys, int x, int y) override;
  void OnMouseLeave() override;
  void Invalidate(bool now) override;

 private:
  CTabListCtl* tab_list_;
  HBITMAP update_image_;
  bool selected_ = false;
};

}  // namespace uikit
