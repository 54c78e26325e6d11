// The scrolling rule of the agreement text (CUIContents, UIContents.h): the
// text rises by itself one pixel per tick, and the mouse wheel moves it 7
// pixels per message whatever the size of the wheel's delta, always within
// 0 ... limit.
//
// Threads: any thread; pure.
#pragma once

namespace ui {

constexpr int kAgreementScrollLimit = 240;
constexpr int kAgreementWheelStep = 7;

// The offset after one wheel message with signed `wheel_delta`: towards the
// user (delta below 0) adds the step, away subtracts it, a zero delta keeps
// the offset; the result is clamped to 0 ... `limit`.
int WheelScrollOffset(int offset, int wheel_delta, int limit);

struct AutoScrollStep {
  int offset;  // the new offset, never above the limit
  bool stop;   // the limit had been reached: stop the timer
};

// One tick of the automatic scrolling: one pixel further, or stop once the
// offset would pass `limit`.
AutoScrollStep NextAutoScroll(int offset, int limit);

}  // namespace ui
