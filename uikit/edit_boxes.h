// Where the edit controls put their text and their EDIT windows. Pure
// geometry, so the rules are tested as tables without windows.
//
// Rectangles are (left, top, right, bottom) in the owner's client
// coordinates unless said otherwise.
#pragma once

#include <windows.h>

namespace uikit {

// The layered edit's text box: 10 pixels in from the left (plus the icon's
// width when there is an icon) and from the right, 5 from the top, 2 from
// the bottom. The text is drawn there and the popup EDIT covers it.
RECT LayeredEditTextBox(const RECT& control, int icon_width);

// The popup's screen rectangle: the text box moved by the owner window's
// screen position.
RECT PopupScreenRect(POINT owner_origin, const RECT& text_box);

// The child EDIT of an "edit": 5 pixels in from the left (plus the icon's
// width) and the right, 5 from the top, 1 from the bottom.
RECT EditInnerBox(const RECT& control, int icon_width);

// The child EDIT of a "simedit": without an icon 5 pixels in from the left
// and the right and 2 from the top and the bottom; with an icon as an
// "edit".
RECT SimEditInnerBox(const RECT& control, int icon_width);

}  // namespace uikit
