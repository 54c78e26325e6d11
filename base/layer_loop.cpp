/*
 * Keeps a UI-thread stack of running layer loops, each a LayerLoop owning its own window-less
 * MessagePumpForUI. RunLayer pushes a layer, runs its pump until Quit, QuitTop or QuitAll calls
 * that pump's Quit, then pops and deletes it. RunModal wraps RunLayer with showing the modal
 * window and disabling, then re-enabling, its owner. The static lookups find a layer by the handle
 * it was created for.
 */
#include "base/layer_loop.h"

#include <algorithm>
#include <vector>

#include "base/message_loop.h"
#include "base/message_pump_win.h"

namespace base {

namespace {

// Running layer loops, innermost last. UI thread only.
std::vector<LayerLoop*>& LayerStack() {
  static std::vector<LayerLoop*> stack;
  return stack;
}

}  // namespace

LayerLoop::LayerLoop(MessageLoop* parent, HWND modal, HWND owner)
    : pump_(new MessagePumpForUI(MessagePumpForUI::NoWindow())),
      modal_(modal),
      owner_(owner) {
  // Only a UI loop has a ui_pump to chain to. With another loop type, or no loop on this thread,
  // the pump has no parent and only window messages are dispatched.
  if (parent && parent->type() == MessageLoop::TYPE_UI) {
    pump_->SetParent(parent->ui_pump(), parent);
  }
}

LayerLoop::~LayerLoop() { delete pump_; }

void LayerLoop::Run() { pump_->Run(this); }

bool LayerLoop::RunLayer(HWND modal, HWND owner) {
  // The UI thread's loop (g_ui_loop in the installer). A loop of another
  // thread must never be driven from here.
  MessageLoop* parent = MessageLoop::current();
  LayerLoop* layer = new LayerLoop(parent, modal, owner);
  LayerStack().push_back(layer);
  layer->Run();
  auto& stack = LayerStack();
  stack.erase(std::find(stack.begin(), stack.end(), layer));
  delete layer;
  // This is computed after this layer is popped, so only an enclosing layer with the same owner
  // counts. With inner and outer both owned by one window, the inner returns true and the owner
  // stays disabled; the outer then returns false and RunModal re-enables it. A null owner always
  // gives false.
  return owner != nullptr && std::any_of(stack.begin(), stack.end(),
                                         [owner](const LayerLoop* other) {
                                           return other->owner_ == owner;
                                         });
}

void LayerLoop::RunModal(HWND modal) {
  HWND owner = GetWindow(modal, GW_OWNER);
  ShowWindow(modal, SW_SHOWNORMAL);
  if (owner) EnableWindow(owner, FALSE);
  // Another open layer over the same owner keeps it disabled.
  const bool owner_still_held = RunLayer(modal, owner);
  if (owner && !owner_still_held) {
    EnableWindow(owner, TRUE);
    SetFocus(owner);
  }
}

void LayerLoop::RunUntilQuit(HWND key) { RunLayer(key, nullptr); }

bool LayerLoop::Quit(HWND modal) {
  // The search starts at the outermost layer, so if two layers share a handle, the outer one is
  // quit.
  for (LayerLoop* layer : LayerStack()) {
    if (layer->modal_ == modal) {
      layer->pump_->Quit();
      return true;
    }
  }
  return false;
}

bool LayerLoop::QuitTop() {
  if (LayerStack().empty()) return false;
  LayerStack().back()->pump_->Quit();
  return true;
}

size_t LayerLoop::QuitAll() {
  // Quit only tells each pump to stop. Inner layers return first and outer ones follow as the
  // stack unwinds, so the count is the depth at the time of the call.
  for (LayerLoop* layer : LayerStack()) layer->pump_->Quit();
  return LayerStack().size();
}

size_t LayerLoop::depth() { return LayerStack().size(); }

bool LayerLoop::RunImmediateTask() { return false; }

bool LayerLoop::RunDueDelayedTask(int64_t* /*next_time*/) { return false; }

bool LayerLoop::RunIdleWork() { return false; }

}  // namespace base
