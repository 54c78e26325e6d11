/*
 * Builds a strip's tab buttons from its description and keeps the map from tab id to page.
 * SelectTab uses the same id to set each tab's selected mark and each mapped page's visibility, so
 * the tabs and pages stay in step.
 */
#include "uikit/tab_list_ctl.h"

#include <tinyxml.h>

#include "uikit/tab_ctl.h"

namespace uikit {

CTabListCtl::CTabListCtl(HWND owner, bool layered)
    : CPanelCtl(owner, layered) {}

void CTabListCtl::LoadAttributes(const TiXmlElement* element) {
  LoadCommonAttributes(element);
  children().set_owner(owner_);
  if (element == nullptr) return;
  // Only direct children named "tab" become tabs. Other elements, and any "tab" nested inside
  // them, are skipped.
  for (const TiXmlElement* child = element->FirstChildElement("tab");
       child != nullptr; child = child->NextSiblingElement("tab")) {
    CTabCtl* tab = new CTabCtl(owner_, layered_, this);
    tab->LoadAttributes(child);
    AddChild(tab);
  }
}

void CTabListCtl::SelectTab(const std::wstring& id) {
  ControlList& tabs = children();
  for (size_t i = 0; i < tabs.size(); ++i) {
    // The cast skips children that are not tabs. For an id that no tab has, every tab is
    // deselected and every page is hidden.
    if (auto* tab = dynamic_cast<CTabCtl*>(tabs.at(i)))
      tab->SetSelected(tab->GetId() == id);
  }
  for (const auto& page : pages_) page.second->SetVisible(page.first == id);
}

CTabCtl* CTabListCtl::SelectedTab() const {
  const ControlList& tabs = children();
  for (size_t i = 0; i < tabs.size(); ++i) {
    auto* tab = dynamic_cast<CTabCtl*>(tabs.at(i));
    if (tab != nullptr && tab->selected()) return tab;
  }
  return nullptr;
}

void CTabListCtl::SetPage(const std::wstring& tab_id, CBaseElementCtl* page) {
  if (page == nullptr) {
    // An erased id simply has no page, so later SelectTab calls leave that page's visibility
    // alone.
    pages_.erase(tab_id);
  } else {
    pages_[tab_id] = page;
  }
}

CBaseElementCtl* CTabListCtl::PageOf(const std::wstring& tab_id) const {
  auto found = pages_.find(tab_id);
  return found == pages_.end() ? nullptr : found->second;
}

}  // namespace uikit
