/*
 * Finds the running instance's message-only utility window and posts it the bring-to-front
 * request.
 */
#include "app/single_instance.h"

namespace app {

HWND FindRunningInstance() {
  HWND candidate = nullptr;
  // Each pass resumes after the previous candidate, so look-alikes without the marker are skipped
  // and do not end the search.
  while (
      (candidate = FindWindowExW(HWND_MESSAGE, candidate, kUtilityWindowClass,
                                 kUtilityWindowTitle)) != nullptr) {
    if (IsWindow(candidate) &&
        GetWindowLongPtrW(candidate, GWLP_USERDATA) == kUtilityWindowMarker) {
      return candidate;
    }
  }
  return nullptr;
}

bool SignalRunningInstance() {
  HWND running = FindRunningInstance();
  if (!running) return false;
  PostMessageW(running, kMsgBringToFront, 0, 0);
  return true;
}

}  // namespace app
