/*
 * Runs the worker pump's loop. Each pass asks the delegate for one immediate task and one due
 * delayed task, and falls back to idle work when neither ran. Otherwise it sleeps on the
 * auto-reset event: without end when no delayed task is pending, else until the next run time.
 */
#include "base/message_pump_default.h"

#include "base/time.h"

namespace base {

MessagePumpDefault::MessagePumpDefault()
    : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

MessagePumpDefault::~MessagePumpDefault() = default;

void MessagePumpDefault::Run(Delegate* delegate) {
  for (;;) {
    bool did_work = delegate->RunImmediateTask();
    // Checking after each delegate call lets a task that calls Quit end the run before another
    // task starts.
    if (!keep_running_) break;
    did_work |= delegate->RunDueDelayedTask(&next_run_time_);
    if (!keep_running_) break;
    if (did_work) continue;

    did_work = delegate->RunIdleWork();
    if (!keep_running_) break;
    if (did_work) continue;

    if (next_run_time_ == 0) {
      WaitForSingleObject(event_.get(), INFINITE);
      continue;
    }
    const int delay_ms = DelayMsAt(next_run_time_, NowMicroseconds());
    if (delay_ms == 0) {
      next_run_time_ = 0;  // Due now: the next pass runs it.
      continue;
    }
    WaitForSingleObject(event_.get(), static_cast<DWORD>(delay_ms));
  }
  // Reset so the same pump can Run again after a quit.
  keep_running_ = true;
}

void MessagePumpDefault::Quit() { keep_running_ = false; }

void MessagePumpDefault::WakeUp() { SetEvent(event_.get()); }

void MessagePumpDefault::WakeUpAt(int64_t run_time) {
  next_run_time_ = run_time;
}

}  // namespace base
