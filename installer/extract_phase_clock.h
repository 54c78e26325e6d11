#pragma once

#include <windows.h>

#include "installer/extract_7z.h"

namespace installer {

// Splits the time of one thread of an extraction into the phases of
// Extract7zPhaseSeconds: each Enter charges the time since the previous one
// to the phase then current. Off (no clock reads at all) without a sink, as
// when no statistics are asked for.
//
// One thread; not copyable.
class PhaseClock {
 public:
  using Phase = double Extract7zPhaseSeconds::*;

  explicit PhaseClock(Extract7zPhaseSeconds* sink) : sink_(sink) {
    if (!sink_) return;
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    frequency_ = static_cast<double>(f.QuadPart);
    QueryPerformanceCounter(&last_);
  }
  PhaseClock(const PhaseClock&) = delete;
  PhaseClock& operator=(const PhaseClock&) = delete;

  // Makes `phase` current (null: the time from now on is charged to no
  // phase) and returns the phase that was.
  Phase Enter(Phase phase) {
    const Phase previous = current_;
    if (!sink_) return previous;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (current_)
      sink_->*current_ +=
          static_cast<double>(now.QuadPart - last_.QuadPart) / frequency_;
    last_ = now;
    current_ = phase;
    return previous;
  }

 private:
  Extract7zPhaseSeconds* sink_;
  double frequency_ = 1;
  LARGE_INTEGER last_ = {};
  Phase current_ = nullptr;
};

}  // namespace installer
