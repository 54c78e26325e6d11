// ProgressPacer: when the download page's progress is painted.
//
// The transfers report progress far more often than a person can see it
// (the four parts each every few hundred kilobytes: over a thousand reports
// in a few seconds), and every paint of the layered window renders and
// uploads the whole surface. Painted at each report, the UI thread takes a
// core of its own and the download slows for it. So each report only
// updates the state; what it would show (a ProgressFrame) is painted at
// once when the last paint is at least kIntervalMs old, else once at the end
// of that interval with whatever is latest then, and never when nothing
// visible would change.
//
// A pure decision: the caller passes the time and does the painting.
// Threads: one thread (the UI thread); not checked.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

// What the progress shows: the bar's filled pixels, its percentage text and
// the line beside it (the bytes, or empty when the line is not driven).
struct ProgressFrame {
  int fill_pixels = 0;
  std::wstring percent;
  std::wstring detail;

  bool operator==(const ProgressFrame& other) const {
    return fill_pixels == other.fill_pixels && percent == other.percent &&
           detail == other.detail;
  }
  bool operator!=(const ProgressFrame& other) const {
    return !(*this == other);
  }
};

class ProgressPacer {
 public:
  // Ten paints a second at most. A paint renders the whole layered
  // window again, about 10 ms of the UI thread's time under Wine on the
  // benchmark machine: at 30 a second that was a third of a core during
  // the download; ten still moves the bar smoothly to the eye.
  static constexpr DWORD kIntervalMs = 100;

  enum class Action {
    kNothing,     // nothing visible changes, or a paint is already due
    kPaintNow,    // paint `next` now, then call Painted
    kPaintLater,  // call Due after `delay_ms`
  };
  struct Decision {
    Action action = Action::kNothing;
    DWORD delay_ms = 0;
  };

  // The latest state would show `next` at `now_ms` (a millisecond clock
  // that may wrap).
  Decision Offer(const ProgressFrame& next, DWORD now_ms);
  // The later paint asked for by kPaintLater is due; `latest` is what the
  // state shows now. True: paint it (then call Painted).
  bool Due(const ProgressFrame& latest);
  // `frame` reached the screen at `now_ms`.
  void Painted(const ProgressFrame& frame, DWORD now_ms);
  // Something else painted the progress (a page change, a value set
  // directly): the next offer is compared with nothing.
  void Forget();

  bool later_pending() const { return later_pending_; }

 private:
  ProgressFrame shown_;
  bool anything_shown_ = false;
  bool painted_once_ = false;
  DWORD last_paint_ms_ = 0;
  bool later_pending_ = false;
};

}  // namespace ui
