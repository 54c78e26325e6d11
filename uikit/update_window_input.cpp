// CUpdateWindowBase, mouse and keyboard: window messages passed on to the
// control list, which decides which controls get them (control_list.h).
#include "uikit/update_window_base.h"

#include <windowsx.h>

namespace uikit {

bool CUpdateWindowBase::DispatchMouse(UINT message, WPARAM wparam,
                                      LPARAM lparam) {
  const UINT keys = static_cast<UINT>(wparam);
  const int x = GET_X_LPARAM(lparam);
  const int y = GET_Y_LPARAM(lparam);
  switch (message) {
    case WM_MOUSEMOVE:
      RelayMouseToTooltip();
      controls_.MouseMove(keys, x, y);
      TrackMouseLeave();
      return true;
    case WM_MOUSELEAVE:
      mouse_tracked_ = false;
      controls_.MouseMove(0, 0, 0);
      return true;
    case WM_LBUTTONDOWN:
      controls_.LeftDown(keys, x, y);
      return true;
    case WM_LBUTTONUP:
      controls_.LeftUp(keys, x, y);
      return true;
    case WM_RBUTTONDOWN:
      return true;  // Controls act on the release.
    case WM_RBUTTONUP:
      controls_.RightUp(keys, x, y);
      return true;
    case WM_MOUSEWHEEL: {
      // The wheel comes in screen coordinates.
      POINT point{x, y};
      ScreenToClient(hwnd(), &point);
      controls_.Wheel(GET_KEYSTATE_WPARAM(wparam),
                      GET_WHEEL_DELTA_WPARAM(wparam), point.x, point.y);
      return true;
    }
    default:
      return false;
  }
}

void CUpdateWindowBase::TrackMouseLeave() {
  if (mouse_tracked_) return;
  TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd(), 0};
  mouse_tracked_ = TrackMouseEvent(&track) != FALSE;
}

bool CUpdateWindowBase::DispatchKey(UINT message, WPARAM key) {
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    controls_.KeyDown(key);
  } else {
    controls_.KeyUp(key);
  }
  // System keys reach the controls and then the default handling, so that
  // Alt+F4 and the system menu keep working.
  return message == WM_KEYDOWN || message == WM_KEYUP;
}

}  // namespace uikit
