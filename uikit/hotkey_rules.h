// The hot-key field's text rules. Pure, so they are tested as tables.
//
// The text is "Ctrl + ", "Shift + ", "Alt + " for the held modifiers, in
// this order, then the key's name; "无" when that leaves it empty.
//   codes        name
//   48-57        "0" .. "9"
//   65-90        "A" .. "Z"
//   96-105       "Num 0" .. "Num 9"
//   112-123      "F1" .. "F12"
//   37 38 39 40  "Left" "Up" "Right" "Down"
//   106 107      "*" "+"
//   109 189      "-"
//   110 190      "."
//   111 191      "/"
//   186 187 188  ";" "=" ","
//   192          "`"
//   219 220 221  "[" "\" "]"
//   222          "'"
// Any other code has no name.
#pragma once

#include <string>

namespace uikit {

// The name of a virtual-key code, or empty when it has none.
std::wstring HotkeyKeyName(int key);

// The key code a field keeps for a pressed key: 0 for the modifier keys
// themselves (16 Shift, 17 Ctrl, 18 Alt) and for keys without a name.
int HotkeyStoredKey(int key);

// The field's text for the modifiers and the stored key.
std::wstring HotkeyText(bool ctrl, bool shift, bool alt, int key);

// The cell of the four-cell frame strip (normal, hover, pressed, disabled)
// for a field state (0 normal, 1 pressed, 2 hover, 3 disabled).
int HotkeyFrameCell(int state);

}  // namespace uikit
