/*
 * Offer decides, Due clears the pending flag and checks whether the latest frame still differs,
 * Painted records what is shown and when, and Forget drops only the comparison.
 */
#include "UI/progress_pacer.h"

namespace ui {

ProgressPacer::Decision ProgressPacer::Offer(const ProgressFrame& next,
                                             DWORD now_ms) {
  Decision decision;
  if (later_pending_) return decision;  // the due paint takes the latest
  if (anything_shown_ && next == shown_) return decision;
  // Unsigned difference: right across the clock's wrap.
  const DWORD since = now_ms - last_paint_ms_;
  // Forget leaves painted_once_ set, so a forgotten pacer still waits out the interval.
  if (!painted_once_ || since >= kIntervalMs) {
    decision.action = Action::kPaintNow;
    return decision;
  }
  later_pending_ = true;
  decision.action = Action::kPaintLater;
  // After a paint at 1000, an offer at 1010 gets a delay of 90 ms.
  decision.delay_ms = kIntervalMs - since;
  return decision;
}

bool ProgressPacer::Due(const ProgressFrame& latest) {
  later_pending_ = false;
  return !anything_shown_ || latest != shown_;
}

void ProgressPacer::Painted(const ProgressFrame& frame, DWORD now_ms) {
  shown_ = frame;
  anything_shown_ = true;
  painted_once_ = true;
  last_paint_ms_ = now_ms;
}

void ProgressPacer::Forget() { anything_shown_ = false; }

}  // namespace ui
