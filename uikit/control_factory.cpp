/*
 * Turns description elements into controls through one table, kElements, which records for each
 * element name its maker and whether it is allowed at main-host level, dialog-host level and
 * inside a panel. CreateControl converts the element's UTF-8 name to wide text, looks it up with
 * FindEntry for the given place and calls the maker. CreateChildControls walks the direct children
 * in document order and keeps what CreateControl returns. MakePanel recurses through
 * CreateChildControls with the panel table, so nested panels are built depth first, and an unknown
 * or disallowed name yields null and its subtree is never visited.
 */
#include "uikit/control_factory.h"

#include <tinyxml.h>

#include <cwchar>
#include <string>

#include "uikit/button_ctl.h"
#include "uikit/check_box_ctl.h"
#include "uikit/clr_mem_button.h"
#include "uikit/edit_ctl.h"
#include "uikit/hotkey_ctl.h"
#include "uikit/layered_edit_ctl.h"
#include "uikit/link_ctl.h"
#include "uikit/num_edit_ctl.h"
#include "uikit/option_line_ctl.h"
#include "uikit/panel_ctl.h"
#include "uikit/progress_ctl.h"
#include "uikit/radio_button_ctl.h"
#include "uikit/sim_edit_ctl.h"
#include "uikit/static_ctl.h"
#include "uikit/xml_helper.h"

namespace uikit {

namespace {

// Makes the control of an element and reads its attributes.
using Factory = CBaseElementCtl* (*)(const TiXmlElement* element, HWND owner,
                                     bool layered);

// Generic maker: constructs the control with the owner's layered flag and lets it read its own
// attributes; the caller owns the result.
template <class T>
CBaseElementCtl* Make(const TiXmlElement* element, HWND owner, bool layered) {
  T* control = new T(owner, layered);
  control->LoadAttributes(element);
  return control;
}

// A panel reads its own attributes first: its position places the children.
CBaseElementCtl* MakePanel(const TiXmlElement* element, HWND owner,
                           bool layered) {
  CPanelCtl* panel = new CPanelCtl(owner, layered);
  panel->LoadAttributes(element);
  // Each child is made after the panel's attributes are read, and release hands its ownership to
  // the panel.
  for (std::unique_ptr<CBaseElementCtl>& child :
       CreateChildControls(ControlTable::kPanel, element, owner, layered)) {
    panel->AddChild(child.release());
  }
  return panel;
}

// One row per element name; the three flags say whether the name is accepted at main-host level,
// dialog-host level and inside a panel.
struct ElementEntry {
  const wchar_t* name;
  Factory factory;
  bool main_host;
  bool dialog_host;
  bool panel;
};

// The table of the header, row for row.
const ElementEntry kElements[] = {
    {L"button", &Make<CButtonCtl>, true, true, true},
    {L"checkbox", &Make<CCheckBoxCtl>, true, true, true},
    {L"radiobutton", &Make<CRadioButtonCtl>, false, false, true},
    {L"link", &Make<CHyperLinkCtl>, true, true, true},
    {L"clrmembutton", &Make<CClrMemButton>, false, false, true},
    {L"static", &Make<CStaticCtl>, true, true, true},
    {L"progress", &Make<CProgressCtl>, true, true, true},
    {L"panel", &MakePanel, true, true, true},
    {L"optionline", &Make<COptionLineCtl>, true, false, false},
    {L"edit", &Make<CEditCtl>, false, true, true},
    {L"simedit", &Make<CSimEditCtl>, false, false, true},
    {L"layedit", &Make<CLayeredEditCtl>, true, true, true},
    {L"numedit", &Make<CDUINumEdit>, false, false, true},
    {L"hotkey", &Make<CHotkeyCtl>, true, true, true},
};

// Linear search with exact, case-sensitive wcscmp, so "Button" matches no row. The first row with
// the name decides: a place that disallows it returns null without looking further.
const ElementEntry* FindEntry(ControlTable table, const wchar_t* name) {
  if (name == nullptr) return nullptr;
  for (const ElementEntry& entry : kElements) {
    if (wcscmp(entry.name, name) != 0) continue;
    const bool allowed = table == ControlTable::kMainHost ? entry.main_host
                         : table == ControlTable::kDialogHost
                             ? entry.dialog_host
                             : entry.panel;
    return allowed ? &entry : nullptr;
  }
  return nullptr;
}

}  // namespace

bool IsKnownElement(ControlTable table, const wchar_t* name) {
  return FindEntry(table, name) != nullptr;
}

CBaseElementCtl* CreateControl(ControlTable table, const TiXmlElement* element,
                               HWND owner, bool layered) {
  if (element == nullptr) return nullptr;
  // TinyXML gives the name as UTF-8, while the table holds wide strings.
  const std::wstring name = CXmlHelper::Utf8ToWide(element->Value());
  const ElementEntry* entry = FindEntry(table, name.c_str());
  if (entry == nullptr) return nullptr;
  return entry->factory(element, owner, layered);
}

std::vector<std::unique_ptr<CBaseElementCtl>> CreateChildControls(
    ControlTable table, const TiXmlElement* parent, HWND owner, bool layered) {
  std::vector<std::unique_ptr<CBaseElementCtl>> controls;
  if (parent == nullptr) return controls;
  // Only direct child elements are visited; deeper ones are reached only through a panel's own
  // maker.
  for (const TiXmlElement* child = parent->FirstChildElement();
       child != nullptr; child = child->NextSiblingElement()) {
    CBaseElementCtl* control = CreateControl(table, child, owner, layered);
    // Null results for unknown names are dropped, so positions in the result do not match child
    // positions.
    if (control != nullptr) controls.emplace_back(control);
  }
  return controls;
}

}  // namespace uikit
