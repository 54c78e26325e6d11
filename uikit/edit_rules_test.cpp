// The pure rules of the edit controls: where their boxes go, the numeric
// edit's keys and the hot-key field's text.
#include <gtest/gtest.h>

#include <string>

#include "uikit/edit_boxes.h"
#include "uikit/hotkey_rules.h"
#include "uikit/layered_edit_ctl.h"
#include "uikit/num_edit_rules.h"

namespace uikit {
namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right &&
         a.bottom == b.bottom;
}

TEST(EditBoxesTest, Boxes) {
  struct Row {
    const char* what;
    RECT got;
    RECT want;
  };
  // The installer's path field: (97,273)-(365,303) in the window once its
  // panel sits at (6,246).
  const RECT path{97, 273, 365, 303};
  const Row rows[] = {
      {"layered text box", LayeredEditTextBox(path, 0), {107, 278, 355, 301}},
      {"layered, icon", LayeredEditTextBox(path, 16), {123, 278, 355, 301}},
      {"popup on screen",
       PopupScreenRect(POINT{394, 311}, {107, 278, 355, 301}),
       {501, 589, 749, 612}},
      {"edit", EditInnerBox({10, 20, 110, 50}, 0), {15, 25, 105, 49}},
      {"edit, icon", EditInnerBox({10, 20, 110, 50}, 16), {31, 25, 105, 49}},
      {"simedit", SimEditInnerBox({10, 20, 110, 50}, 0), {15, 22, 105, 48}},
      {"simedit, icon",
       SimEditInnerBox({10, 20, 110, 50}, 16),
       {31, 25, 105, 49}},
  };
  for (const Row& row : rows) {
    EXPECT_TRUE(SameRect(row.got, row.want))
        << row.what << ": " << row.got.left << "," << row.got.top << ","
        << row.got.right << "," << row.got.bottom;
  }
}

TEST(EditBoxesTest, PasswordShowsOneDotPerCharacter) {
  EXPECT_EQ(L"", CLayeredEditCtl::DisplayText(L"", true));
  EXPECT_EQ(L"\x25CF\x25CF\x25CF", CLayeredEditCtl::DisplayText(L"a b", true));
  EXPECT_EQ(L"a b", CLayeredEditCtl::DisplayText(L"a b", false));
}

TEST(NumEditRulesTest, Keys) {
  struct Row {
    const wchar_t* text;
    size_t caret;
    int key;
    bool accepted;
    const wchar_t* text_after;
    size_t caret_after;
  };
  const Row rows[] = {
      // Digits of both rows, at the caret.
      {L"", 0, '7', true, L"7", 1},
      {L"12", 1, 96 + 5, true, L"152", 2},
      {L"12", 0, '9', true, L"912", 1},
      // Four integer digits, then only a point.
      {L"1234", 4, '5', false, L"1234", 4},
      {L"1234", 2, '5', false, L"1234", 2},
      {L"1234", 4, 190, true, L"1234.", 5},
      {L"123", 3, '4', true, L"1234", 4},
      // Two decimals, not three.
      {L"1.2", 3, '3', true, L"1.23", 4},
      {L"1.23", 4, '4', false, L"1.23", 4},
      {L"1.23", 1, '4', true, L"14.23", 2},
      {L"1234.5", 2, '6', false, L"1234.5", 2},
      // One point, never first, none that leaves three decimals behind.
      {L"", 0, 190, false, L"", 0},
      {L"12", 0, 110, false, L"12", 0},
      {L"1.2", 3, 190, false, L"1.2", 3},
      {L"1234", 1, 110, false, L"1234", 1},
      {L"12", 2, 110, true, L"12.", 3},
      // "0" takes only a point; a zero never leads other integer digits.
      {L"0", 1, '5', false, L"0", 1},
      {L"0", 1, 190, true, L"0.", 2},
      {L"0", 0, '5', true, L"50", 1},
      {L"12", 0, '0', false, L"12", 0},
      {L"0.5", 3, '0', true, L"0.50", 4},
      // Caret keys stay inside the text.
      {L"12", 0, 37, false, L"12", 0},
      {L"12", 2, 37, true, L"12", 1},
      {L"12", 2, 39, false, L"12", 2},
      {L"12", 0, 39, true, L"12", 1},
      {L"12", 1, 36, true, L"12", 0},
      {L"12", 1, 35, true, L"12", 2},
      // Backspace before the caret, Delete after it.
      {L"123", 2, 8, true, L"13", 1},
      {L"123", 0, 8, false, L"123", 0},
      {L"123", 1, 46, true, L"13", 1},
      {L"123", 3, 46, false, L"123", 3},
      // Deleting is allowed even when it leaves an odd text.
      {L"1.5", 1, 8, true, L".5", 0},
      // Other keys do nothing.
      {L"12", 1, 'A', false, L"12", 1},
      {L"12", 1, 189, false, L"12", 1},
  };
  for (const Row& row : rows) {
    NumEditState state{row.text, row.caret};
    EXPECT_EQ(row.accepted, ApplyNumEditKey(&state, row.key))
        << "text '" << std::string(row.text, row.text + wcslen(row.text))
        << "' caret " << row.caret << " key " << row.key;
    EXPECT_EQ(row.text_after, state.text) << "key " << row.key;
    EXPECT_EQ(row.caret_after, state.caret) << "key " << row.key;
  }
}

TEST(HotkeyRulesTest, Text) {
  struct Row {
    bool ctrl, shift, alt;
    int key;
    const wchar_t* text;
  };
  const Row rows[] = {
      {true, true, false, 116, L"Ctrl + Shift + F5"},
      {false, false, true, 0, L"Alt + "},
      {false, false, false, 0, L"\x65E0"},
      {true, true, true, 'Q', L"Ctrl + Shift + Alt + Q"},
      {false, false, false, '0', L"0"},
      {false, false, false, 'Z', L"Z"},
      {false, false, false, 96, L"Num 0"},
      {false, true, false, 105, L"Shift + Num 9"},
      {false, false, false, 112, L"F1"},
      {false, false, false, 123, L"F12"},
      {false, false, false, 124, L"\x65E0"},  // F13 has no name
      {false, false, false, 37, L"Left"},
      {false, false, false, 38, L"Up"},
      {false, false, false, 39, L"Right"},
      {false, false, false, 40, L"Down"},
      {false, false, false, 106, L"*"},
      {false, false, false, 107, L"+"},
      {false, false, false, 109, L"-"},
      {false, false, false, 189, L"-"},
      {false, false, false, 110, L"."},
      {false, false, false, 190, L"."},
      {false, false, false, 111, L"/"},
      {false, false, false, 191, L"/"},
      {false, false, false, 186, L";"},
      {false, false, false, 187, L"="},
      {false, false, false, 188, L","},
      {false, false, false, 192, L"`"},
      {false, false, false, 219, L"["},
      {false, false, false, 220, L"\\"},
      {false, false, false, 221, L"]"},
      {false, false, false, 222, L"'"},
      {true, false, false, 13, L"Ctrl + "},  // Enter has no name
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.text, HotkeyText(row.ctrl, row.shift, row.alt, row.key))
        << "key " << row.key;
  }
}

TEST(HotkeyRulesTest, StoredKeyAndFrameCell) {
  struct KeyRow {
    int key, stored;
  };
  const KeyRow keys[] = {{16, 0}, {17, 0}, {18, 0},    {'A', 'A'}, {116, 116},
                         {13, 0}, {0, 0},  {222, 222}, {96, 96},   {91, 0}};
  for (const KeyRow& row : keys)
    EXPECT_EQ(row.stored, HotkeyStoredKey(row.key)) << "key " << row.key;
  // States 0 normal, 1 pressed, 2 hover, 3 disabled; cells normal, hover,
  // pressed, disabled.
  const int cells[] = {0, 2, 1, 3};
  for (int state = 0; state < 4; ++state)
    EXPECT_EQ(cells[state], HotkeyFrameCell(state)) << "state " << state;
}

}  // namespace
}  // namespace uikit
