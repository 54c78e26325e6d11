#include "base/exit_callbacks.h"

#include "base/bind.h"
#include "base/task.h"

namespace base {

namespace {

// The process-wide instance. Written by the entry thread when an instance is
// created or destroyed; read by Add/RunAll, which by contract are not called
// concurrently with those two moments.
ExitCallbacks* g_exit_callbacks = nullptr;

}  // namespace

ExitCallbacks::ExitCallbacks() : previous_(g_exit_callbacks) {
  g_exit_callbacks = this;
}

ExitCallbacks::~ExitCallbacks() {
  {
    AutoLock hold(lock_);
    RunAllLocked();
  }
  if (g_exit_callbacks == this) g_exit_callbacks = previous_;
}

ExitCallbacks* ExitCallbacks::instance() { return g_exit_callbacks; }

void ExitCallbacks::Add(Callback callback, void* param) {
  ExitCallbacks* self = g_exit_callbacks;
  if (!self) return;
  Task* task = fastdelegate::Bind(callback, param);
  task->AddRef();
  AutoLock hold(self->lock_);
  self->tasks_.push_back(task);
}

void ExitCallbacks::RunAll() {
  ExitCallbacks* self = g_exit_callbacks;
  if (!self) return;
  AutoLock hold(self->lock_);
  self->RunAllLocked();
}

void ExitCallbacks::RunAllLocked() {
  // Take the last one each time: a callback may register another, which
  // then runs next.
  while (!tasks_.empty()) {
    Task* task = tasks_.back();
    task->Run();
    // Run may have appended; remove this task wherever it now sits.
    for (auto it = tasks_.end(); it != tasks_.begin();) {
      --it;
      if (*it == task) {
        tasks_.erase(it);
        break;
      }
    }
    task->Release();
  }
}

}  // namespace base
