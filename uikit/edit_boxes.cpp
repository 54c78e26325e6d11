/*
 * Computes the edit controls' inner rectangles as fixed insets from the control rectangle, with
 * the icon width added on the left.
 */
#include "uikit/edit_boxes.h"

namespace uikit {

RECT LayeredEditTextBox(const RECT& control, int icon_width) {
  return RECT{control.left + 10 + icon_width, control.top + 5,
              control.right - 10, control.bottom - 2};
}

RECT PopupScreenRect(POINT owner_origin, const RECT& text_box) {
  return RECT{owner_origin.x + text_box.left, owner_origin.y + text_box.top,
              owner_origin.x + text_box.right,
              owner_origin.y + text_box.bottom};
}

// Example: a control (10,20,210,50) with no icon gives (15,25,205,49).
RECT EditInnerBox(const RECT& control, int icon_width) {
  return RECT{control.left + 5 + icon_width, control.top + 5, control.right - 5,
              control.bottom - 1};
}

RECT SimEditInnerBox(const RECT& control, int icon_width) {
  // Only a positive icon width switches to the "edit" insets; zero or less keeps the simedit ones,
  // so (10,20,210,50) gives (15,22,205,48).
  if (icon_width > 0) return EditInnerBox(control, icon_width);
  return RECT{control.left + 5, control.top + 2, control.right - 5,
              control.bottom - 2};
}

}  // namespace uikit
