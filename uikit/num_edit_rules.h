// The numeric edit's text rules: a decimal number of at most 4 integer
// digits and 2 decimals, edited at a caret by virtual-key codes. Pure, so
// every rule is tested as a table.
//
//   key                        effect
//   Left (37), Right (39)      caret one character left / right
//   Home (36), End (35)        caret to the start / end
//   Backspace (8)              removes the character before the caret
//   Delete (46)                removes the character after the caret
//   0-9 (48-57), pad (96-105)  inserts the digit
//   "." (190), pad "." (110)   inserts a decimal point
// An insertion is refused when the text would then have more than 4 digits
// before the point or more than 2 after it, a second point, a point at the
// start, or a leading zero before another integer digit ("0" takes only
// "."). Deleting is always allowed. A key that changes nothing (a refused
// insertion, Left at the start, any other key) is not accepted.
#pragma once

#include <cstddef>
#include <string>

namespace uikit {

struct NumEditState {
  std::wstring text;
  size_t caret = 0;  // 0 .. text.size()
};

constexpr size_t kNumEditIntegerDigits = 4;
constexpr size_t kNumEditDecimals = 2;

// Applies `key` to `state`. Returns true when the key was accepted (the
// text or the caret changed: the field repaints); `state` is unchanged
// otherwise.
bool ApplyNumEditKey(NumEditState* state, int key);

// Whether `text` keeps the limits above (digits, at most one point, not
// first; 4 and 2 digits; no leading zero before an integer digit).
bool IsNumEditTextWithinLimits(const std::wstring& text);

}  // namespace uikit
