#include "uikit/tree_ctl.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/recording_window.h"
#include "uikit/control_factory.h"
#include "uikit/control_list.h"
#include "uikit/gdiplus_session.h"
#include "uikit/layered_surface.h"
#include "uikit/tree_node_ctl.h"
#include "uikit/ui_messages.h"

namespace uikit {
namespace {

constexpr int kLeft = 10;
constexpr int kTop = 40;
constexpr int kRow = CTreeCtl::kRowHeight;

// y of the middle of row `row` (window coordinates, no scroll).
int RowY(int row) { return kTop + CTreeCtl::kMargin + row * kRow + kRow / 2; }

// Whether two 0xAARRGGBB pixels agree within 2 per channel (GDI+ fills
// with alpha 0xFE, which rounds a little over white).
bool Near(DWORD a, DWORD b) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int pa = static_cast<int>((a >> shift) & 0xFF);
    const int pb = static_cast<int>((b >> shift) & 0xFF);
    if (pa - pb > 2 || pb - pa > 2) return false;
  }
  return true;
}

// The tree of the tests, rows in this order:
//   0 apps          3 settings
//   1   games       4   display
//   2     puzzles   5   sound
class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list_.set_owner(window_.hwnd());
    TiXmlDocument document;
    document.Parse(
        "<tree id='id_tree' left='10' top='40' width='200' height='160' "
        "background='NO_SUCH_IMAGE'/>");
    tree_ = dynamic_cast<CTreeCtl*>(CreateControl(ControlTable::kDialogHost,
                                                  document.RootElement(),
                                                  window_.hwnd(), true));
    ASSERT_NE(nullptr, tree_);
    list_.Add(tree_);
    CTreeNodeCtl* apps = tree_->AddNode(nullptr, L"apps", L"Apps");
    CTreeNodeCtl* games = tree_->AddNode(apps, L"games", L"Games");
    tree_->AddNode(games, L"puzzles", L"Puzzles");
    CTreeNodeCtl* settings = tree_->AddNode(nullptr, L"settings", L"Settings");
    tree_->AddNode(settings, L"display", L"Display");
    tree_->AddNode(settings, L"sound", L"Sound");
    window_.Take();
  }

  std::wstring IdAt(int x, int y) {
    CTreeNodeCtl* node = tree_->NodeAt(x, y);
    return node ? node->GetId() : L"-";
  }

  RecordingWindow window_;
  ControlList list_;
  CTreeCtl* tree_ = nullptr;
};

TEST_F(TreeTest, RowsAndStructure) {
  EXPECT_EQ(L"DUITree", tree_->GetKind());
  CTreeNodeCtl* apps = tree_->FindNode(L"apps");
  CTreeNodeCtl* settings = tree_->FindNode(L"settings");
  CTreeNodeCtl* puzzles = tree_->FindNode(L"puzzles");
  ASSERT_NE(nullptr, puzzles);
  EXPECT_EQ(settings, apps->next_sibling());
  EXPECT_EQ(nullptr, settings->next_sibling());
  EXPECT_EQ(tree_->FindNode(L"games"), apps->first_child());
  EXPECT_EQ(tree_->FindNode(L"sound"), settings->first_child()->next_sibling());
  // Row 2, two levels in: x from the margin and two indents.
  EXPECT_EQ(kLeft + CTreeCtl::kMargin + 2 * CTreeCtl::kIndent, puzzles->left());
  EXPECT_EQ(kTop + CTreeCtl::kMargin + 2 * kRow, puzzles->top());
  EXPECT_EQ(kLeft + 200 - CTreeCtl::kMargin, puzzles->GetRect().right);
  // Moving the tree moves the rows.
  tree_->SetPosition(kLeft + 5, kTop, 200, 160);
  EXPECT_EQ(kLeft + 5 + CTreeCtl::kMargin + 2 * CTreeCtl::kIndent,
            puzzles->left());
  // A parent that is not in this tree is refused.
  CTreeNodeCtl stranger(window_.hwnd(), true, 0);
  EXPECT_EQ(nullptr, tree_->AddNode(&stranger, L"x", L"X"));
}

TEST_F(TreeTest, NodeUnderThePoint) {
  struct Row {
    int x, y;
    const wchar_t* id;
  };
  const int x = kLeft + 100;
  const Row rows[] = {
      {x, RowY(0), L"apps"},
      {x, RowY(1), L"games"},
      {x, RowY(2), L"puzzles"},
      {x, RowY(3), L"settings"},
      {x, RowY(5), L"sound"},
      {x, RowY(6), L"-"},           // below the last row
      {kLeft + 1, RowY(0), L"-"},   // in the margin
      {kLeft + 18, RowY(1), L"-"},  // left of the indented row
      {kLeft + 34, RowY(2), L"-"},  // further indented
      {kLeft + 36, RowY(2), L"puzzles"},
      {kLeft + CTreeCtl::kMargin, RowY(0), L"apps"},  // left edge included
  };
  for (const Row& row : rows)
    EXPECT_EQ(row.id, IdAt(row.x, row.y)) << row.x << "," << row.y;
  // Scrolled one row up, the point of row 0 shows row 1.
  tree_->SetScrollOffset(kRow);
  EXPECT_EQ(L"games", IdAt(x, RowY(0)));
  tree_->SetScrollOffset(-5);
  EXPECT_EQ(0, tree_->scroll_offset());
  tree_->SetScrollOffset(10000);
  EXPECT_EQ(160, tree_->scroll_offset());
}

// Hover moves from node to node, nested ones included, with the leave,
// tooltip and cursor messages of hover tracking.
TEST_F(TreeTest, HoverMovesBetweenNestedNodes) {
  const int x = kLeft + 100;
  CTreeNodeCtl* apps = tree_->FindNode(L"apps");
  CTreeNodeCtl* games = tree_->FindNode(L"games");
  list_.MouseMove(0, x, RowY(0));
  EXPECT_EQ(apps, tree_->hovered_node());
  EXPECT_EQ(CTreeNodeCtl::kHover, apps->state());
  window_.Take();

  list_.MouseMove(0, x, RowY(1));
  EXPECT_EQ(games, tree_->hovered_node());
  EXPECT_EQ(CTreeNodeCtl::kNormal, apps->state());
  EXPECT_EQ(CTreeNodeCtl::kHover, games->state());
  std::vector<UINT> got;
  for (const RecordedMessage& m : window_.Take()) {
    if (m.message != WM_UI_LAYERED_PAINT) got.push_back(m.message);
  }
  EXPECT_EQ((std::vector<UINT>{WM_UI_TOOLTIP, WM_UI_CURSOR, WM_UI_TOOLTIP,
                               WM_UI_CURSOR}),
            got);

  // Moving within the same row changes nothing.
  list_.MouseMove(0, x + 10, RowY(1));
  EXPECT_EQ(games, tree_->hovered_node());
  // Back to the parent, then out of the tree: no node stays hovered.
  list_.MouseMove(0, x, RowY(0));
  EXPECT_EQ(apps, tree_->hovered_node());
  list_.MouseMove(0, 1, 1);
  EXPECT_EQ(nullptr, tree_->hovered_node());
  EXPECT_EQ(CTreeNodeCtl::kNormal, apps->state());
}

// A press selects the node under the mouse and clears the old selection;
// a press on empty space keeps it.
TEST_F(TreeTest, PressSelects) {
  const int x = kLeft + 100;
  CTreeNodeCtl* games = tree_->FindNode(L"games");
  CTreeNodeCtl* sound = tree_->FindNode(L"sound");
  list_.LeftDown(0, x, RowY(1));
  list_.LeftUp(0, x, RowY(1));
  EXPECT_EQ(games, tree_->selected_node());
  EXPECT_TRUE(games->selected());

  list_.LeftDown(0, x, RowY(5));
  EXPECT_EQ(sound, tree_->selected_node());
  EXPECT_TRUE(sound->selected());
  EXPECT_EQ(CTreeNodeCtl::kPressed, sound->state());
  EXPECT_FALSE(games->selected());
  EXPECT_EQ(CTreeNodeCtl::kNormal, games->state());

  list_.LeftDown(0, x, RowY(6));
  EXPECT_EQ(sound, tree_->selected_node());

  // A disabled node loses the mark but keeps its state.
  sound->Enable(false);
  list_.LeftDown(0, x, RowY(0));
  EXPECT_FALSE(sound->selected());
  EXPECT_EQ(CTreeNodeCtl::kDisabled, sound->state());
}

// The rows reach the screen at their places, white behind them and opaque
// (a layered window shows pixels with alpha 0 as holes), scrolled by the
// offset.
TEST_F(TreeTest, DrawsThroughItsBitmap) {
  ScopedGdiplus gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  tree_->SelectNode(tree_->FindNode(L"settings"));
  LayeredSurface surface;
  ASSERT_TRUE(surface.Create(240, 240));
  tree_->Draw(surface.dc());
  const int x = kLeft + 150;  // right of any text
  const DWORD selected = 0xFF000000u | (0 << 16) | (150 << 8) | 214;
  EXPECT_PRED2(Near, selected, surface.PixelAt(x, RowY(3)));
  EXPECT_EQ(0xFFFFFFFFu, surface.PixelAt(x, RowY(2)));
  EXPECT_EQ(0xFFFFFFFFu, surface.PixelAt(kLeft + 1, kTop + 1));
  // Nothing outside the tree.
  EXPECT_EQ(0u, surface.PixelAt(kLeft - 1, RowY(3)));
  EXPECT_EQ(0u, surface.PixelAt(x, kTop + 160));

  tree_->SetScrollOffset(kRow);
  ASSERT_TRUE(surface.Create(240, 240));
  tree_->Draw(surface.dc());
  EXPECT_PRED2(Near, selected, surface.PixelAt(x, RowY(2)));
  EXPECT_EQ(0xFFFFFFFFu, surface.PixelAt(x, RowY(3)));
}

}  // namespace
}  // namespace uikit
