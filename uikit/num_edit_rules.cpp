/*
 * Implements the numeric edit's key handling as pure functions over NumEditState. ApplyNumEditKey
 * moves the caret or deletes directly. For any other key it maps the code through InsertedChar,
 * builds a candidate with that character at the caret, and keeps it only when
 * IsNumEditTextWithinLimits accepts the whole candidate. No window or global state is touched, so
 * each result depends only on the arguments.
 */
#include "uikit/num_edit_rules.h"

namespace uikit {

namespace {

constexpr int kBackspace = 8;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kDelete = 46;
constexpr int kPointMain = 190;
constexpr int kPointPad = 110;

// The character a key inserts, or 0.
wchar_t InsertedChar(int key) {
  if (key >= '0' && key <= '9') return static_cast<wchar_t>(key);
  // Keypad digit codes map onto '0'..'9' by offset: 99 gives L'0' + 3, which is '3'.
  if (key >= 96 && key <= 105) return static_cast<wchar_t>(L'0' + key - 96);
  if (key == kPointMain || key == kPointPad) return L'.';
  return 0;
}

}  // namespace

bool IsNumEditTextWithinLimits(const std::wstring& text) {
  // Only the first point is located. A point at index 0, or a second point anywhere after the
  // first, rejects the text before the digit scan runs.
  const size_t point = text.find(L'.');
  if (point != std::wstring::npos &&
      (point == 0 || text.find(L'.', point + 1) != std::wstring::npos)) {
    return false;
  }
  for (wchar_t c : text) {
    if (c != L'.' && (c < L'0' || c > L'9')) return false;
  }
  // Without a point, every character counts as an integer digit. Example: "123.45" has its point
  // at 3, so integer is 3 and decimals is 6 - 3 - 1 = 2, both within limits.
  const size_t integer = point == std::wstring::npos ? text.size() : point;
  const size_t decimals =
      point == std::wstring::npos ? 0 : text.size() - point - 1;
  if (integer > kNumEditIntegerDigits || decimals > kNumEditDecimals)
    return false;
  // A leading zero may stand only alone before the point: "0.5" passes with integer 1, and "05"
  // fails. Empty text passes every check.
  return !(integer >= 2 && text[0] == L'0');
}

bool ApplyNumEditKey(NumEditState* state, int key) {
  std::wstring& text = state->text;
  size_t& caret = state->caret;
  // Clamps a caret past the end so every erase and insert below stays in range.
  if (caret > text.size()) caret = text.size();
  switch (key) {
    case kLeft:
      if (caret == 0) return false;
      --caret;
      return true;
    case kRight:
      if (caret == text.size()) return false;
      ++caret;
      return true;
    case kHome:
      if (caret == 0) return false;
      caret = 0;
      return true;
    case kEnd:
      if (caret == text.size()) return false;
      caret = text.size();
      return true;
    case kBackspace:
      if (caret == 0) return false;
      // The pre-decrement puts the caret on the character before it, which is then erased.
      // Deletions skip the limit check, so they can leave text such as ".5". Insertions are
      // checked against the whole candidate, so that text is then extended only when the result
      // passes.
      text.erase(--caret, 1);
      return true;
    case kDelete:
      if (caret == text.size()) return false;
      text.erase(caret, 1);
      return true;
    default:
      break;
  }
  const wchar_t inserted = InsertedChar(key);
  if (inserted == 0) return false;
  // Works on a copy, so a refused insertion leaves the text and caret as they were.
  std::wstring candidate = text;
  candidate.insert(caret, 1, inserted);
  if (!IsNumEditTextWithinLimits(candidate)) return false;
  text = candidate;
  ++caret;
  return true;
}

}  // namespace uikit
