/*
 * Keeps the process's single "destroy later" registration in two globals and turns each destroy
 * request into a posted message, falling back to WM_CLOSE.
 */
#include "uikit/destroy_later.h"

namespace uikit {

namespace {

HWND g_destroy_later_window = nullptr;
UINT g_destroy_later_message = 0;

}  // namespace

void SetDestroyLaterWindow(HWND window, UINT message) {
  g_destroy_later_window = window;
  // Clearing with a null window also zeroes the message.
  g_destroy_later_message = window != nullptr ? message : 0;
}

HWND DestroyLaterWindow() { return g_destroy_later_window; }

bool DestroyWindowLater(HWND window) {
  if (window == nullptr) return false;
  // If the post to the registered window fails, the request falls through to WM_CLOSE.
  if (g_destroy_later_window != nullptr &&
      PostMessageW(g_destroy_later_window, g_destroy_later_message, 0,
                   reinterpret_cast<LPARAM>(window))) {
    return true;
  }
  return PostMessageW(window, WM_CLOSE, 0, 0) != FALSE;
}

}  // namespace uikit
