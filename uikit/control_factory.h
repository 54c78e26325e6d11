// The element tables: which description elements become which controls, at
// window level in each host and inside a panel.
//
// Element      Class            Kind           Main  Dialog  Panel
// button       CButtonCtl       DirectButton   yes   yes     yes
// checkbox     CCheckBoxCtl                    yes   yes     yes
// radiobutton  CRadioButtonCtl                 no    no      yes
// link         CHyperLinkCtl                   yes   yes     yes
// clrmembutton CClrMemButton    DirectButton   no    no      yes
// static       CStaticCtl                      yes   yes     yes
// progress     CProgressCtl                    yes   yes     yes
// panel        CPanelCtl        Panel          yes   yes     yes
// optionline   COptionLineCtl   DUIOptionLine  yes   no      no
// edit         CEditCtl                        no    yes     yes
// simedit      CSimEditCtl                     no    no      yes
// layedit      CLayeredEditCtl                 yes   yes     yes
// numedit      CDUINumEdit                     no    no      yes
// hotkey       CHotkeyCtl                      yes   yes     yes
//
// An element whose name is not in the table for its place (or is spelled
// differently: names compare exactly and case-sensitively) is skipped
// together with its whole subtree, without a message. The tab and tree
// elements join the table with their controls.
//
// Every control made from a description gets the owner's layered flag,
// including a progress bar placed directly in the window: with the flag
// cleared its repaints would go through WM_PAINT, which a layered window
// never shows.
//
// Threads: UI thread only.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

class TiXmlElement;

namespace uikit {

class CBaseElementCtl;

enum class ControlTable { kMainHost, kDialogHost, kPanel };

// Makes the control of `element` for the given place, reads its attributes
// (a panel also gets its children, see CreateChildControls) and returns it;
// the caller takes ownership. Null when the element is not in that place's
// table.
CBaseElementCtl* CreateControl(ControlTable table, const TiXmlElement* element,
                               HWND owner, bool layered);

// Makes the controls of the child elements of `parent` that the place's
// table knows, in document order, each one as CreateControl does; the caller
// takes ownership and places them. Elements not in the table are skipped
// with their subtrees; a null parent has no children.
//
// This is the one place where the children of a description element become
// controls. The window hosts build their window level with it, and
// CreateControl builds a panel's children with it (panel table) and hands
// them to CPanelCtl::AddChild, which places them relative to the panel. So
// the panel never refers to the element tables, which refer to the panel:
// the dependency runs one way, from this factory to the controls.
std::vector<std::unique_ptr<CBaseElementCtl>> CreateChildControls(
    ControlTable table, const TiXmlElement* parent, HWND owner, bool layered);

// Whether the element name has a control in that place's table.
bool IsKnownElement(ControlTable table, const wchar_t* name);

}  // namespace uikit
