#include "uikit/tab_list_ctl.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <vector>

#include "testing/recording_window.h"
#include "uikit/control_factory.h"
#include "uikit/control_list.h"
#include "uikit/tab_ctl.h"
#include "uikit/ui_messages.h"

namespace uikit {
namespace {

const char kStrip[] =
    "<tablist id='id_tabs' left='20' top='60' width='300' height='28'>"
    "  <tab id='a' left='0' top='0' width='80' height='28' title='A'/>"
    "  <tab id='b' left='84' top='0' width='80' height='28' title='B'/>"
    "  <button id='not_a_tab' left='200' width='20' height='20'/>"
    "  <mystery><tab id='deep'/></mystery>"
    "</tablist>";

// A window-level list with the strip (made from kStrip) and pages "a" and
// "b" below it, like a window built from a description.
class TabListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list_.set_owner(window_.hwnd());
    TiXmlDocument document;
    document.Parse(kStrip);
    CBaseElementCtl* made = CreateControl(
        ControlTable::kMainHost, document.RootElement(), window_.hwnd(), true);
    strip_ = dynamic_cast<CTabListCtl*>(made);
    ASSERT_NE(nullptr, strip_);
    list_.Add(strip_);
    for (const wchar_t* id : {L"a", L"b"}) {
      auto* page = new CPanelCtl(window_.hwnd(), true);
      page->SetId(id);
      page->SetPosition(20, 92, 300, 120);
      list_.Add(page);
      strip_->SetPage(id, page);
    }
    tab_a_ = dynamic_cast<CTabCtl*>(strip_->children().FindControl(L"a"));
    tab_b_ = dynamic_cast<CTabCtl*>(strip_->children().FindControl(L"b"));
    ASSERT_NE(nullptr, tab_a_);
    ASSERT_NE(nullptr, tab_b_);
    page_a_ = strip_->PageOf(L"a");
    page_b_ = strip_->PageOf(L"b");
    window_.Take();
  }

  // A press and a release at window point (x, y), through the list's
  // dispatch; returns the controls that posted WM_UI_CLICKED.
  std::vector<WPARAM> Click(int x, int y) {
    list_.MouseMove(0, x, y);
    list_.LeftDown(0, x, y);
    list_.LeftUp(0, x, y);
    std::vector<WPARAM> clicked;
    for (const RecordedMessage& m : window_.Take()) {
      if (m.message == WM_UI_CLICKED) clicked.push_back(m.wparam);
    }
    return clicked;
  }

  RecordingWindow window_;
  ControlList list_;
  CTabListCtl* strip_ = nullptr;
  CTabCtl* tab_a_ = nullptr;
  CTabCtl* tab_b_ = nullptr;
  CBaseElementCtl* page_a_ = nullptr;
  CBaseElementCtl* page_b_ = nullptr;
};

TEST_F(TabListTest, MadeFromTheDescription) {
  // Only the "tab" children, placed relative to the strip.
  EXPECT_EQ(2u, strip_->children().size());
  EXPECT_EQ(CBaseElementCtl::kKindPanel, strip_->GetKind());
  EXPECT_EQ(std::wstring(), tab_a_->GetKind());
  EXPECT_EQ(104, tab_b_->left());
  EXPECT_EQ(60, tab_b_->top());
  EXPECT_EQ(strip_, tab_b_->tab_list());
  EXPECT_TRUE(tab_b_->IsLayered());
  // A tab belongs in a strip, or alone at window level in the main host.
  TiXmlDocument document;
  document.Parse("<tab id='alone'/>");
  std::unique_ptr<CBaseElementCtl> alone(CreateControl(
      ControlTable::kMainHost, document.RootElement(), window_.hwnd(), true));
  ASSERT_NE(nullptr, alone);
  EXPECT_EQ(nullptr, dynamic_cast<CTabCtl*>(alone.get())->tab_list());
  EXPECT_EQ(nullptr,
            CreateControl(ControlTable::kDialogHost, document.RootElement(),
                          window_.hwnd(), true));
  EXPECT_EQ(nullptr, CreateControl(ControlTable::kPanel, document.RootElement(),
                                   window_.hwnd(), true));
}

// Selecting tab "b" shows page "b", hides page "a", and tab "b" keeps its
// pressed look after the mouse leaves.
TEST_F(TabListTest, SelectingTabShowsItsPage) {
  strip_->SelectTab(L"a");
  EXPECT_TRUE(page_a_->IsVisible());
  EXPECT_FALSE(page_b_->IsVisible());
  EXPECT_EQ(tab_a_, strip_->SelectedTab());

  EXPECT_EQ(std::vector<WPARAM>{reinterpret_cast<WPARAM>(tab_b_)},
            Click(tab_b_->left() + 10, tab_b_->top() + 10));
  EXPECT_EQ(tab_b_, strip_->SelectedTab());
  EXPECT_FALSE(tab_a_->selected());
  EXPECT_EQ(CButtonCtl::kNormal, tab_a_->state());
  EXPECT_TRUE(page_b_->IsVisible());
  EXPECT_FALSE(page_a_->IsVisible());

  // The mouse leaves the tab, then the strip.
  list_.MouseMove(0, 5, 5);
  EXPECT_EQ(CButtonCtl::kPressed, tab_b_->state());
  EXPECT_EQ(CButtonCtl::kNormal, tab_a_->state());
  // Coming back over the selected tab keeps the look as well.
  list_.MouseMove(0, tab_b_->left() + 5, tab_b_->top() + 5);
  EXPECT_EQ(CButtonCtl::kPressed, tab_b_->state());
}

// A press on a tab that is then left without a release selects nothing,
// and that tab must not keep a pressed look.
TEST_F(TabListTest, PressAndLeaveSelectsNothing) {
  strip_->SelectTab(L"b");
  list_.MouseMove(0, tab_a_->left() + 10, tab_a_->top() + 10);
  list_.LeftDown(0, tab_a_->left() + 10, tab_a_->top() + 10);
  EXPECT_EQ(CButtonCtl::kPressed, tab_a_->state());
  list_.MouseMove(0, 5, 5);
  EXPECT_EQ(CButtonCtl::kNormal, tab_a_->state());
  EXPECT_FALSE(tab_a_->selected());
  // Back over it and released: no click, still "b".
  list_.MouseMove(0, tab_a_->left() + 10, tab_a_->top() + 10);
  list_.LeftUp(0, tab_a_->left() + 10, tab_a_->top() + 10);
  EXPECT_EQ(tab_b_, strip_->SelectedTab());
  EXPECT_TRUE(page_b_->IsVisible());
  for (const RecordedMessage& m : window_.Take())
    EXPECT_NE(WM_UI_CLICKED, m.message);
}

TEST_F(TabListTest, DisabledTabKeepsItsLookWhenSelected) {
  tab_a_->EnableButton(false);
  strip_->SelectTab(L"a");
  EXPECT_TRUE(tab_a_->selected());
  EXPECT_EQ(CButtonCtl::kDisabled, tab_a_->state());
  EXPECT_TRUE(page_a_->IsVisible());
  // A click on a disabled tab does nothing.
  EXPECT_TRUE(Click(tab_a_->left() + 10, tab_a_->top() + 10).empty());
  // An id no tab has: no tab selected, no page shown.
  strip_->SelectTab(L"zzz");
  EXPECT_EQ(nullptr, strip_->SelectedTab());
  EXPECT_FALSE(page_a_->IsVisible());
  EXPECT_FALSE(page_b_->IsVisible());
}

// A layered owner paints only through WM_UI_LAYERED_PAINT: a tab's repaint
// must go that way, or its new look never reaches the screen.
TEST_F(TabListTest, RepaintReachesALayeredOwner) {
  tab_b_->SetState(CButtonCtl::kHover);
  bool layered_paint = false;
  for (const RecordedMessage& m : window_.Take())
    layered_paint = layered_paint || m.message == WM_UI_LAYERED_PAINT;
  EXPECT_TRUE(layered_paint);
}

}  // namespace
}  // namespace uikit
