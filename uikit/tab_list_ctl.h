// CTabListCtl: a tab strip (element "tablist"): a panel whose children are
// its tab buttons (CTabCtl), and a map from tab id to the page control
// each tab shows.
//
// The description gives only the tabs; which control is the page of which
// tab is decided by the driving code (SetPage). SelectTab marks the tab of
// that id selected and every other tab not, and shows the page of that id
// while hiding every other page.
//
// Description attributes: the common ones; the child elements named "tab"
// become the tab buttons, placed relative to the strip like a panel's
// children (attributes: see tab_ctl.h); other children are ignored.
// Example:
//   <tablist id="id_tabs" left="20" top="60" width="300" height="28">
//     <tab id="a" left="0" width="80" height="28" image="TAB" title="Apps"/>
//     <tab id="b" left="84" width="80" height="28" image="TAB" title="Games"/>
//   </tablist>
//
// Threads: UI thread only.
#pragma once

#include <map>
#include <string>

#include "uikit/panel_ctl.h"

namespace uikit {

class CTabCtl;

class CTabListCtl : public CPanelCtl {
 public:
  CTabListCtl(HWND owner, bool layered);

  // Common attributes, then one CTabCtl per "tab" child element (owner and
  // layered flag of the strip).
  void LoadAttributes(const TiXmlElement* element) override;

  // Selects the tab whose id is `id` (none when no tab has it) and shows
  // only the page mapped to `id`.
  void SelectTab(const std::wstring& id);
  // The selected tab, or null.
  CTabCtl* SelectedTab() const;

  // The page map. `page` is not owned: it belongs to the window's (or a
  // panel's) control list, which keeps it until the window closes, as
  // long as the strip itself. A null page removes the entry.
  void SetPage(const std::wstring& tab_id, CBaseElementCtl* page);
  CBaseElementCtl* PageOf(const std::wstring& tab_id) const;
  void ClearPages() { pages_.clear(); }

 private:
  std::map<std::wstring, CBaseElementCtl*> pages_;
};

}  // namespace uikit
