// LayerLoop: the nested loop that runs while a modal (skinned) window is open.
//
// Usage, on the UI thread (from a task or a window procedure):
//
//   HWND dialog = CreateWindowExW(..., owner, ...);   // hidden, owned
//   base::LayerLoop::RunModal(dialog);                 // returns when closed
//   return my_dialog->result();                        // the dialog keeps it
//
// and inside the dialog, when it closes:
//
//   result_ = IDOK;
//   DestroyWindow(hwnd);
//   base::LayerLoop::Quit(hwnd);    // the layer of this window, not the top
//
// Every way the modal window can end (button, WM_CLOSE, Alt+F4) must reach
// Quit(): the layer loop runs until then, with the owner disabled. A layer
// told to quit while a layer inside it still runs returns as soon as that
// inner one has returned (the stack unwinds in order). QuitAll() ends every
// layer: the owner of everything (the application's main window) calls it
// when it is destroyed, so that no nested loop outlives it.
//
// RunModal shows the window (SW_SHOWNORMAL), disables its owner
// (GetWindow(GW_OWNER)), then runs a nested MessagePumpForUI whose parent is
// the pump of the calling thread's UI loop (g_ui_loop in the installer): every
// window message of the thread is dispatched, and the UI loop's tasks,
// delayed tasks and timers keep running. Without a UI loop on the calling
// thread only window messages are dispatched. When the layer ends, the
// owner is enabled again and given the focus, unless another running layer
// has the same owner (it stays disabled until the last of them ends).
//
// WM_QUIT taken while a layer loop runs does not end the layer loop; it is
// posted again when the layer loop returns, so that the UI loop then ends.
//
// Threads: UI thread only (the thread of g_ui_loop).
#pragma once

#include <windows.h>

#include "base/message_pump.h"

namespace base {

class MessageLoop;
class MessagePumpForUI;

class LayerLoop : public MessagePump::Delegate {
 public:
  // Shows `modal`, disables its owner and runs until Quit(modal) (or
  // QuitTop() or QuitAll()) is called for this layer; then re-enables and
  // focuses the owner when no other layer keeps it disabled. Nests.
  static void RunModal(HWND modal);
  // A layer that shows and disables nothing, keyed by `key` (any window of
  // the thread), run until Quit(key) or QuitAll(): the UI loop's tasks keep
  // running meanwhile, as under a modal window. For a message handler that
  // must not return before work queued on the UI loop is done (a hidden
  // window's WM_ENDSESSION: the process may end once it returns).
  static void RunUntilQuit(HWND key);
  // Quits the layer loop running for `modal` (the handle may already be
  // destroyed: it is only compared); false when none runs for it.
  static bool Quit(HWND modal);
  // Quits the innermost running layer loop; false when none runs.
  static bool QuitTop();
  // Quits every running layer loop; the number told to quit.
  static size_t QuitAll();
  // Number of layer loops running now.
  static size_t depth();

  // The layer's own delegate does nothing: the work belongs to the UI loop.
  bool RunImmediateTask() override;
  bool RunDueDelayedTask(int64_t* next_time) override;
  bool RunIdleWork() override;

 private:
  LayerLoop(MessageLoop* parent, HWND modal, HWND owner);
  ~LayerLoop() override;
  void Run();
  // Pushes a layer for `modal` (owner `owner`, may be null), runs it until
  // told to quit, pops it; whether another layer still holds `owner`.
  static bool RunLayer(HWND modal, HWND owner);

  MessagePumpForUI* pump_;
  HWND modal_;
  HWND owner_;
};

}  // namespace base
