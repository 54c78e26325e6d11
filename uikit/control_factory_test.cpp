/*
 * Tests the element tables and what the factory builds from small XML descriptions, with a
 * RecordingWindow as owner. ElementTables checks every name in every place, including wrong case,
 * an unknown name and an empty name. CreateFrom parses a text and builds only its root element,
 * always with the layered flag set. The other tests check which children survive, in what order,
 * and how panel positions shift child coordinates before and after relayout.
 */
#include "uikit/control_factory.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/recording_window.h"
#include "uikit/base_element_ctl.h"
#include "uikit/panel_ctl.h"

namespace uikit {
namespace {

TEST(ControlFactoryTest, ElementTables) {
  struct Row {
    const wchar_t* name;
    bool main_host, dialog_host, panel;
  };
  // Names spelled in other case ("Button", "Layedit"), unknown names and the empty name must be
  // rejected in every place.
  const Row rows[] = {
      {L"button", true, true, true},         {L"checkbox", true, true, true},
      {L"radiobutton", false, false, true},  {L"link", true, true, true},
      {L"clrmembutton", false, false, true}, {L"static", true, true, true},
      {L"progress", true, true, true},       {L"panel", true, true, true},
      {L"optionline", true, false, false},   {L"Button", false, false, false},
      {L"edit", false, true, true},          {L"simedit", false, false, true},
      {L"layedit", true, true, true},        {L"numedit", false, false, true},
      {L"hotkey", true, true, true},         {L"Layedit", false, false, false},
      {L"window", false, false, false},      {L"", false, false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.main_host, IsKnownElement(ControlTable::kMainHost, row.name))
        << row.name;
    EXPECT_EQ(row.dialog_host,
              IsKnownElement(ControlTable::kDialogHost, row.name))
        << row.name;
    EXPECT_EQ(row.panel, IsKnownElement(ControlTable::kPanel, row.name))
        << row.name;
  }
}

std::unique_ptr<CBaseElementCtl> CreateFrom(ControlTable table, const char* xml,
                                            HWND owner) {
  TiXmlDocument document;
  document.Parse(xml);
  // A null root element makes CreateControl return null, which the tests then see as an empty
  // pointer.
  return std::unique_ptr<CBaseElementCtl>(
      CreateControl(table, document.RootElement(), owner, true));
}

TEST(ControlFactoryTest, PanelChildrenAndTheirLayout) {
  RecordingWindow owner;
  // The outer panel sits at (6, 246) and is 480 by 220; the button's right alignment is what the
  // Relayout step exercises.
  const char* xml =
      "<panel id='id_panel_userdef' left='6' top='246' width='480' "
      "height='220'>"
      "  <button id='id_btn_installdir' left='102' top='28' width='82' "
      "height='29'"
      "          xAlignment='right'/>"
      "  <radiobutton id='id_radio' left='1' top='2' width='3' heigth='29'/>"
      "  <mystery id='id_mystery'><button id='id_hidden_inside'/></mystery>"
      "  <optionline id='id_line'/>"
      "  <panel id='id_inner'><static id='id_deep' left='5' top='5'/></panel>"
      "</panel>";
  std::unique_ptr<CBaseElementCtl> control =
      CreateFrom(ControlTable::kPanel, xml, owner.hwnd());
  ASSERT_NE(nullptr, control);
  ControlList* children = control->Children();
  ASSERT_NE(nullptr, children);
  // The button, the radio button and the inner panel; the unknown element
  // is skipped with its subtree, "optionline" is not a panel element.
  EXPECT_EQ(3u, children->size());
  EXPECT_NE(nullptr, children->FindControl(L"id_radio"));
  EXPECT_EQ(nullptr, children->FindControl(L"id_hidden_inside"));
  EXPECT_EQ(nullptr, children->FindControl(L"id_line"));
  // id_deep is found from the outer panel's list, so FindControl descends through nested panels.
  EXPECT_NE(nullptr, children->FindControl(L"id_deep"));
  // "heigth" is not an attribute: the height stays 0.
  EXPECT_EQ(0, children->FindControl(L"id_radio")->height());

  CBaseElementCtl* button = children->FindControl(L"id_btn_installdir");
  EXPECT_EQ(108, button->left());  // Design position plus the panel's.
  // Old and new sizes are equal, yet the right-aligned button moves from 108 to 384, so relayout
  // places it from the design rectangle, not by the size change.
  control->Relayout(492, 472, 492, 472);
  EXPECT_EQ(384, button->left());  // 6 + 480 − 102.
  // Top is not aligned: panel top 246 plus design top 28 gives 274.
  EXPECT_EQ(274, button->top());
  // The design geometry stays relative to the panel.
  EXPECT_EQ(102, button->GetDesignRect().left);
}

TEST(ControlFactoryTest, WindowLevelTables) {
  RecordingWindow owner;
  // radiobutton is a panel-only element, so it is refused at both window levels.
  EXPECT_EQ(nullptr, CreateFrom(ControlTable::kMainHost, "<radiobutton/>",
                                owner.hwnd()));
  EXPECT_EQ(nullptr, CreateFrom(ControlTable::kDialogHost, "<radiobutton/>",
                                owner.hwnd()));
  EXPECT_EQ(nullptr, CreateFrom(ControlTable::kDialogHost, "<optionline/>",
                                owner.hwnd()));
  // optionline is accepted at main-host level only.
  EXPECT_NE(nullptr,
            CreateFrom(ControlTable::kMainHost, "<optionline/>", owner.hwnd()));
  std::unique_ptr<CBaseElementCtl> progress =
      CreateFrom(ControlTable::kMainHost, "<progress id='p'/>", owner.hwnd());
  ASSERT_NE(nullptr, progress);
  // Made from a description at window level, it still repaints as layered.
  EXPECT_TRUE(progress->IsLayered());
  // An inactive control fails ControlList's eligibility check, so it receives no mouse events.
  EXPECT_FALSE(progress->IsActive());
}

TEST(ControlFactoryTest, ChildControlsInDocumentOrder) {
  RecordingWindow owner;
  TiXmlDocument document;
  // The window root itself is not made. mystery is unknown and hides button x; radiobutton is
  // panel-only, so only a, b and p remain.
  document.Parse(
      "<window><static id='a'/><radiobutton id='r'/><mystery><button "
      "id='x'/></mystery>"
      "<button id='b'/><panel id='p' left='6' top='7'><static id='c' left='1' "
      "top='2'/>"
      "</panel></window>");
  std::vector<std::unique_ptr<CBaseElementCtl>> made = CreateChildControls(
      ControlTable::kMainHost, document.RootElement(), owner.hwnd(), true);
  std::vector<std::wstring> ids;
  for (const std::unique_ptr<CBaseElementCtl>& control : made)
    ids.push_back(control->GetId());
  // Document order is drawing order; unknown and misplaced elements are left
  // out.
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"p"}), ids);
  // The panel's child stands in window coordinates.
  CBaseElementCtl* inside = made[2]->Children()->FindControl(L"c");
  ASSERT_NE(nullptr, inside);
  // Panel at (6, 7) plus child at (1, 2) gives (7, 9).
  EXPECT_EQ(7, inside->left());
  EXPECT_EQ(9, inside->top());
  // A null parent yields an empty vector.
  EXPECT_TRUE(
      CreateChildControls(ControlTable::kPanel, nullptr, owner.hwnd(), true)
          .empty());
}

}  // namespace
}  // namespace uikit
