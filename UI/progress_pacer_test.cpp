/*
 * Checks ProgressPacer through its decisions: offers after one paint at 1000, the first offer and
 * a clock wrap, a due paint taking the latest frame or nothing, Forget, and a simulated
 * four-second download whose paints must stay an interval apart and end on the last frame.
 */
#include "UI/progress_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace ui {
namespace {

ProgressFrame Frame(int pixels, const wchar_t* percent,
                    const wchar_t* detail = L"") {
  ProgressFrame frame;
  frame.fill_pixels = pixels;
  frame.percent = percent;
  frame.detail = detail;
  return frame;
}

using Action = ProgressPacer::Action;

TEST(ProgressPacerTest, DecisionsAfterAPaintAtTime1000) {
  // kDue is 1100, the first moment at which the interval after the paint at 1000 is over.
  constexpr DWORD kDue = 1000 + ProgressPacer::kIntervalMs;
  const ProgressFrame shown = Frame(10, L"2.5%", L"1.0M/40.0M");
  struct Case {
    const char* what;
    ProgressFrame next;
    DWORD now;
    Action action;
    DWORD delay;
  } cases[] = {
      {"nothing changed, long after", shown, 5000, Action::kNothing, 0},
      {"nothing changed, at once", shown, 1001, Action::kNothing, 0},
      {"the bar grew, too soon", Frame(11, L"2.5%", L"1.0M/40.0M"), 1010,
       Action::kPaintLater, kDue - 1010},
      {"the percentage changed, too soon", Frame(10, L"2.6%", L"1.0M/40.0M"),
       kDue - 1, Action::kPaintLater, 1},
      {"the line changed, interval over", Frame(10, L"2.5%", L"1.1M/40.0M"),
       kDue, Action::kPaintNow, 0},
      {"changed, long after", Frame(30, L"7.5%", L"3.0M/40.0M"), 90000,
       Action::kPaintNow, 0},
  };
  for (const Case& c : cases) {
    // A fresh pacer per case, so a pending later paint from one case cannot turn the next into
    // kNothing.
    ProgressPacer pacer;
    pacer.Painted(shown, 1000);
    const ProgressPacer::Decision d = pacer.Offer(c.next, c.now);
    EXPECT_EQ(c.action, d.action) << c.what;
    EXPECT_EQ(c.delay, d.delay_ms) << c.what;
    // later_pending must be set by kPaintLater and by no other action.
    EXPECT_EQ(c.action == Action::kPaintLater, pacer.later_pending()) << c.what;
  }
}

TEST(ProgressPacerTest, FirstOfferPaintsAtOnceAndTheClockMayWrap) {
  ProgressPacer pacer;
  // Nothing has been painted yet, so even time 0 paints at once.
  EXPECT_EQ(Action::kPaintNow, pacer.Offer(Frame(0, L"0.0%"), 0).action);
  pacer.Painted(Frame(0, L"0.0%"), 0xFFFFFFF0u);
  // 16 ms later, across the wrap: too soon.
  const ProgressPacer::Decision d = pacer.Offer(Frame(1, L"0.1%"), 0);
  EXPECT_EQ(Action::kPaintLater, d.action);
  // 0 - 0xFFFFFFF0 wraps to 16 in DWORD arithmetic, giving 100 - 16 = 84.
  EXPECT_EQ(ProgressPacer::kIntervalMs - 16, d.delay_ms);
}

TEST(ProgressPacerTest, OneDuePaintTakesTheLatestFrame) {
  ProgressPacer pacer;
  pacer.Painted(Frame(10, L"2.5%"), 1000);
  EXPECT_EQ(Action::kPaintLater, pacer.Offer(Frame(11, L"2.6%"), 1005).action);
  // Offers while the paint is due ask for nothing more.
  EXPECT_EQ(Action::kNothing, pacer.Offer(Frame(12, L"2.7%"), 1010).action);
  // The shown frame is still 10 and "2.5%", so the latest one differs and is painted.
  EXPECT_TRUE(pacer.Due(Frame(12, L"2.7%")));
  pacer.Painted(Frame(12, L"2.7%"), 1000 + ProgressPacer::kIntervalMs);
  EXPECT_FALSE(pacer.later_pending());

  // A due paint whose state went back to what is shown paints nothing.
  EXPECT_EQ(Action::kPaintLater,
            pacer.Offer(Frame(13, L"2.8%"), 1001 + ProgressPacer::kIntervalMs)
                .action);
  // The state went back to the shown frame: no paint, yet the pending flag is cleared.
  EXPECT_FALSE(pacer.Due(Frame(12, L"2.7%")));
  EXPECT_FALSE(pacer.later_pending());
}

TEST(ProgressPacerTest, ForgetMakesTheNextFramePaintEvenWhenEqual) {
  ProgressPacer pacer;
  pacer.Painted(Frame(10, L"2.5%"), 1000);
  pacer.Forget();
  // anything_shown_ is false and 1000 ms have passed, so even an equal frame paints now.
  EXPECT_EQ(Action::kPaintNow, pacer.Offer(Frame(10, L"2.5%"), 2000).action);
}

// A download's reports, as the UI thread gets them: four parts reporting
// every few milliseconds for four seconds, the due paints run on time.
// Paints stay at least the interval apart, and
// the last state reaches the screen.
TEST(ProgressPacerTest, AThousandReportsBecomeAFewPaintsASecond) {
  ProgressPacer pacer;
  std::vector<DWORD> paints;
  ProgressFrame latest;
  DWORD due_at = 0;
  bool due = false;
  const DWORD start = 5000, end = 9000;
  int reports = 0;
  // Runs 100 ms past the last report so that a paint due after it still fires.
  for (DWORD now = start; now <= end + 100; ++now) {
    if (due && now >= due_at) {
      due = false;
      if (pacer.Due(latest)) {
        pacer.Painted(latest, now);
        paints.push_back(now);
      }
    }
    // A report every 3 ms: the multiples of 3 from 5001 to 9000 are 1334 reports.
    if (now <= end && now % 3 == 0) {
      ++reports;
      const int pixels = static_cast<int>((now - start) * 405 / (end - start));
      // The percentage text is the current time, so every report differs from the one before.
      latest = Frame(pixels, std::to_wstring(now).c_str());
      const ProgressPacer::Decision d = pacer.Offer(latest, now);
      if (d.action == Action::kPaintNow) {
        pacer.Painted(latest, now);
        paints.push_back(now);
      } else if (d.action == Action::kPaintLater) {
        due = true;
        due_at = now + d.delay_ms;
      }
    }
  }
  EXPECT_GT(reports, 1300);
  for (size_t k = 1; k < paints.size(); ++k)
    EXPECT_GE(paints[k] - paints[k - 1], ProgressPacer::kIntervalMs) << k;
  // 4000 ms at one paint per 100 ms gives 40, allowed between 38 and 42.
  EXPECT_LE(paints.size(), (end - start) / ProgressPacer::kIntervalMs + 2);
  EXPECT_GE(paints.size(), (end - start) / ProgressPacer::kIntervalMs - 2);
  EXPECT_FALSE(due);
  EXPECT_FALSE(pacer.later_pending());
  // The last frame has reached the screen, so offering it again asks for nothing.
  EXPECT_EQ(Action::kNothing, pacer.Offer(latest, end + 200).action);
}

}  // namespace
}  // namespace ui
