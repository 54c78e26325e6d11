/*
 * Computes the agreement text's scroll offset: a wheel message moves it a fixed step against the
 * delta's sign, and a timer tick adds one pixel. Every result is clamped to 0 … limit.
 */
#include "UI/agreement_scroll.h"

namespace ui {

namespace {

int Clamp(int value, int limit) {
  if (value < 0) return 0;
  return value > limit ? limit : value;
}

}  // namespace

int WheelScrollOffset(int offset, int wheel_delta, int limit) {
  if (wheel_delta < 0) return Clamp(offset + kAgreementWheelStep, limit);
  if (wheel_delta > 0) return Clamp(offset - kAgreementWheelStep, limit);
  return Clamp(offset, limit);
}

AutoScrollStep NextAutoScroll(int offset, int limit) {
  // Stops once one more pixel would pass the limit. An offset already beyond it, such as 250 with
  // limit 240, comes back as 240.
  if (offset + 1 > limit) return AutoScrollStep{Clamp(offset, limit), true};
  return AutoScrollStep{Clamp(offset + 1, limit), false};
}

}  // namespace ui
