/*
 * Tests the numeric filter in two ways: a table of WM_CHAR codes checked against NumEditAccepts,
 * and a live CEditWindow popup whose EDIT receives typed characters by SendMessageW. The popup
 * test checks the window class, the EDIT's screen rectangle and filtered typing. It also checks
 * the change count kept by a counting delegate. It then turns the filter off and closes the popup
 * to see its window handles cleared.
 */
#include "uikit/num_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "uikit/edit_window.h"

namespace uikit {
namespace {

TEST(NumEditTest, FilterTable) {
  struct Row {
    WPARAM ch;
    bool accepted;
  };
  // Only digits, Backspace (8) and Enter (13) pass. The neighbours of the digit range ('/' and
  // ':'), the point, Tab (9), Escape (27), a control character and zero are refused.
  const Row rows[] = {
      {L'0', true},  {L'5', true},  {L'9', true},    {8, true},
      {13, true},    {L'/', false}, {L':', false},   {L'a', false},
      {L'.', false}, {L'-', false}, {L' ', false},   {9, false},
      {27, false},   {0x16, false}, {0xFF11, false},  // full-width digit one
      {0, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.accepted, NumEditAccepts(row.ch)) << row.ch;
  }
}

// Counts OnEditTextChanged calls, so the test can tell how many typed characters changed the text.
class CountingDelegate : public CEditWindow::Delegate {
 public:
  void OnEditTextChanged() override { ++changes; }
  int changes = 0;
};

// Sends each character of a null-terminated string as WM_CHAR, with a repeat count of 1 in lParam.
void Type(HWND edit, const wchar_t* text) {
  for (const wchar_t* p = text; *p != 0; ++p)
    SendMessageW(edit, WM_CHAR, *p, 1);
}

// The popup's EDIT takes typed characters through the filter: 1, 2, a, 3
// leaves 123, and only accepted characters change the text.
TEST(NumEditTest, PopupEditKeepsOnlyDigits) {
  CountingDelegate delegate;
  CEditWindow popup(&delegate);
  ASSERT_TRUE(popup.Create(nullptr, RECT{100, 100, 200, 130}));
  ASSERT_NE(nullptr, popup.edit());
  EXPECT_EQ(std::wstring(L"CEditWindow"), [&] {
    wchar_t name[64] = {};
    GetClassNameW(popup.hwnd(), name, 64);
    return std::wstring(name);
  }());
  RECT edit_rect;
  GetWindowRect(popup.edit(), &edit_rect);
  // The popup spans (100,100)-(200,130), so the EDIT sits 5 pixels in from the left, right and
  // bottom and 7 from the top.
  EXPECT_EQ(105, edit_rect.left);
  EXPECT_EQ(107, edit_rect.top);
  EXPECT_EQ(195, edit_rect.right);
  EXPECT_EQ(125, edit_rect.bottom);

  Type(popup.edit(), L"12a3");
  EXPECT_EQ(L"123", popup.GetText());
  // Three changes for "12a3": the refused 'a' sends no notification.
  EXPECT_EQ(3, delegate.changes);
  Type(popup.edit(), L"\b");
  EXPECT_EQ(L"12", popup.GetText());

  // With the filter off, a letter reaches the EDIT unchanged.
  popup.num_edit().set_filter(false);
  Type(popup.edit(), L"x");
  EXPECT_EQ(L"12x", popup.GetText());

  // WM_CLOSE destroys the popup; the subclass ends with the EDIT.
  SendMessageW(popup.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(popup.IsWindow());
  EXPECT_EQ(nullptr, popup.edit());
  EXPECT_EQ(nullptr, popup.num_edit().edit());
}

}  // namespace
}  // namespace uikit
