#include "UI/agreement_scroll.h"

#include <gtest/gtest.h>

#include <vector>

namespace ui {
namespace {

TEST(AgreementScrollTest, WheelMovesSevenPixelsWithinTheLimit) {
  struct Case {
    int offset;
    int delta;
    int expected;
  };
  const Case cases[] = {
      {0, -120, 7},      // towards the user: the text rises
      {7, 120, 0},       // away: back down
      {0, 120, 0},       // at the top, up keeps 0
      {3, 120, 0},       // never below 0
      {236, -120, 240},  // near the end: stops at the limit
      {240, -120, 240},  // at the limit stays
      {100, -1, 107},    // the size of the delta does not matter
      {100, -960, 107},   {100, 1, 93},  {100, 32767, 93},
      {100, -32768, 107}, {100, 0, 100},  // no direction: unchanged
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, WheelScrollOffset(c.offset, c.delta, 240))
        << "offset " << c.offset << " delta " << c.delta;
  }
}

TEST(AgreementScrollTest, WheelSequenceFromTopToLimitAndBack) {
  std::vector<int> offsets;
  int offset = 0;
  for (int i = 0; i < 36; ++i) {
    offset = WheelScrollOffset(offset, -120, kAgreementScrollLimit);
    offsets.push_back(offset);
  }
  // 34 steps of 7 reach 238; the 35th is clamped to 240 and stays there.
  EXPECT_EQ(7, offsets[0]);
  EXPECT_EQ(238, offsets[33]);
  EXPECT_EQ(240, offsets[34]);
  EXPECT_EQ(240, offsets[35]);
  for (int i = 0; i < 40; ++i)
    offset = WheelScrollOffset(offset, 120, kAgreementScrollLimit);
  EXPECT_EQ(0, offset);
}

TEST(AgreementScrollTest, AutoScrollRisesOnePixelPerTickAndStopsAtTheLimit) {
  int offset = 0;
  int ticks = 0;
  std::vector<int> seen;
  for (;;) {
    const AutoScrollStep step = NextAutoScroll(offset, kAgreementScrollLimit);
    ++ticks;
    if (step.stop) {
      EXPECT_EQ(kAgreementScrollLimit, step.offset);
      break;
    }
    EXPECT_EQ(offset + 1, step.offset);
    offset = step.offset;
    seen.push_back(offset);
    ASSERT_LT(ticks, 1000);
  }
  // 240 moving ticks (24 s at 0.1 s), the 241st stops the timer.
  EXPECT_EQ(241, ticks);
  EXPECT_EQ(240u, seen.size());
  EXPECT_EQ(1, seen.front());
  EXPECT_EQ(240, seen.back());
}

TEST(AgreementScrollTest, AutoScrollAfterWheelGoesOnFromTheNewOffset) {
  const struct {
    int offset;
    int expected;
    bool stop;
  } cases[] = {
      {7, 8, false}, {239, 240, false}, {240, 240, true}, {250, 240, true}};
  for (const auto& c : cases) {
    const AutoScrollStep step = NextAutoScroll(c.offset, 240);
    EXPECT_EQ(c.expected, step.offset) << c.offset;
    EXPECT_EQ(c.stop, step.stop) << c.offset;
  }
}

}  // namespace
}  // namespace ui
