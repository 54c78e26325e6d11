// Destroying a window later, outside the message that asks for it.
//
// A window must not be destroyed inside its own message processing (the
// layered edit's popup loses its EDIT's focus and must go away, but it is
// inside that EDIT's WM_KILLFOCUS). The process keeps one hidden window
// that destroys windows on request: the installer's utility window, or a
// window of a tool's own. Whoever owns such a window registers it here at
// start and clears it before destroying it; the toolkit then posts its
// requests there.
//
// Threads: UI thread only (the registration is a plain global).
#pragma once

#include <windows.h>

namespace uikit {

// Registers `window` as the process's "destroy later" window: a request is
// posted to it as `message` with wParam 0 and lParam = the window to
// destroy. A null window clears the registration.
void SetDestroyLaterWindow(HWND window, UINT message);
HWND DestroyLaterWindow();

// Asks for `window` to be destroyed after the current message: posts the
// request to the registered window, or, when none is registered (or the post
// fails), posts WM_CLOSE to `window` itself, whose owner must destroy it
// then. False when neither post could be made.
bool DestroyWindowLater(HWND window);

}  // namespace uikit
