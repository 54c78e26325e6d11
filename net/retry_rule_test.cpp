#include "net/retry_rule.h"

#include <vector>

#include "gtest/gtest.h"
#include "net/retry_random.h"

namespace net {
namespace {

// (previous attempt, progress, Retry-After) -> (attempt, delay bounds).
TEST(RetryRuleTest, DecisionTable) {
  const struct {
    int previous;
    bool progressed;
    uint32_t retry_after_ms;
    int attempt;
    uint32_t min_ms;
    uint32_t max_ms;
  } cases[] = {
      // The first retry of a transfer: about a second, as a dropped
      // connection always cost.
      {0, false, 0, 1, 500, 1500},
      {0, true, 0, 1, 500, 1500},
      // No progress: the step doubles, the delay drawn from its upper half.
      {1, false, 0, 2, 1000, 2000},
      {2, false, 0, 3, 2000, 4000},
      {3, false, 0, 4, 4000, 8000},
      {4, false, 0, 5, 8000, 16000},
      {5, false, 0, 6, 15000, 30000},  // 32 s capped at 30 s
      {6, false, 0, 6, 15000, 30000},
      {1000, false, 0, 6, 15000, 30000},
      // Progress starts over at once, however far the back-off had gone.
      {1, true, 0, 1, 500, 1500},
      {6, true, 0, 1, 500, 1500},
      // Retry-After: never sooner than asked, up to half as long again.
      {0, false, 10000, 1, 10000, 15000},
      {6, false, 20000, 6, 20000, 30000},  // spread capped at 30 s
      {3, true, 2000, 1, 2000, 3000},
      // ... capped: a server asking for two minutes gets 30 s.
      {0, false, 120000, 1, 30000, 30000},
      {6, false, 86400000, 6, 30000, 30000},
      // ... and where the back-off already waits longer, it wins.
      {4, false, 1000, 5, 8000, 16000},
      {2, false, 3000, 3, 3000, 4500},
  };
  for (const auto& c : cases) {
    const RetryDecision d =
        DecideRetry(c.previous, c.progressed, c.retry_after_ms);
    EXPECT_EQ(d.attempt, c.attempt) << c.previous << " " << c.retry_after_ms;
    EXPECT_EQ(d.min_ms, c.min_ms) << c.previous << " " << c.retry_after_ms;
    EXPECT_EQ(d.max_ms, c.max_ms) << c.previous << " " << c.retry_after_ms;
  }
}

TEST(RetryRuleTest, DrawCoversTheBoundsAndNothingElse) {
  const RetryDecision d = DecideRetry(0, false, 0);
  EXPECT_EQ(DrawRetryDelayMs(d, 0), 500u);
  EXPECT_EQ(DrawRetryDelayMs(d, 1000), 1500u);
  EXPECT_EQ(DrawRetryDelayMs(d, 1001), 500u);
  const RetryDecision fixed = DecideRetry(0, false, 120000);
  EXPECT_EQ(DrawRetryDelayMs(fixed, 0xFFFFFFFFu), 30000u);

  // Over many values, every part of the range is met and the mean is its
  // middle: the crowd spreads evenly rather than gathering at one end.
  const RetryDecision capped = DecideRetry(6, false, 0);
  RetryRandom random(7);
  uint32_t low = 0xFFFFFFFFu, high = 0;
  double sum = 0;
  const int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    const uint32_t delay = DrawRetryDelayMs(capped, random.Next());
    ASSERT_GE(delay, 15000u);
    ASSERT_LE(delay, 30000u);
    if (delay < low) low = delay;
    if (delay > high) high = delay;
    sum += delay;
  }
  EXPECT_LT(low, 15100u);
  EXPECT_GT(high, 29900u);
  EXPECT_NEAR(sum / kDraws, 22500.0, 100.0);
}

// A part that keeps failing without a byte backs off to the cap; one that
// brings bytes before each break retries within 1.5 s every time.
TEST(RetryRuleTest, BackoffFollowsTheSeries) {
  RetryBackoff backoff;
  RetryRandom random(1);
  const struct {
    bool progressed;
    int attempt;
  } series[] = {{false, 1}, {false, 2}, {false, 3}, {false, 4},
                {false, 5}, {false, 6}, {false, 6}, {true, 1},
                {false, 2}, {true, 1},  {true, 1}};
  for (const auto& s : series) {
    const uint32_t delay = backoff.NextDelayMs(s.progressed, 0, random.Next());
    EXPECT_EQ(backoff.attempt(), s.attempt);
    const RetryDecision d = DecideRetry(s.attempt - 1, s.progressed, 0);
    EXPECT_GE(delay, d.min_ms);
    EXPECT_LE(delay, d.max_ms);
  }
  backoff.Reset();
  EXPECT_EQ(backoff.attempt(), 0);
  EXPECT_LE(backoff.NextDelayMs(false, 0, random.Next()), 1500u);
}

// The moments (ms after a shared failure) at which an installer seeded with
// `seed` retries while the server stays away.
std::vector<uint64_t> RetryMoments(uint64_t seed, int retries) {
  RetryRandom random(seed);
  RetryBackoff backoff;
  std::vector<uint64_t> moments;
  uint64_t now = 0;
  for (int i = 0; i < retries; ++i) {
    now += backoff.NextDelayMs(false, 0, random.Next());
    moments.push_back(now);
  }
  return moments;
}

// Two installers that failed at the same moment (an outage hit both) but
// were seeded differently do not retry in step: after the first few
// retries they are seconds apart, and the gap does not close. With the same
// seed they would be in step for ever: the seed is what spreads them.
TEST(RetryRuleTest, DifferentlySeededProcessesDoNotRetryInStep) {
  const int kRetries = 20;
  const std::vector<uint64_t> same_a = RetryMoments(42, kRetries);
  const std::vector<uint64_t> same_b = RetryMoments(42, kRetries);
  EXPECT_EQ(same_a, same_b);

  const uint64_t seeds[][2] = {{1, 2}, {42, 43}, {0x1234, 0x4321}};
  for (const auto& pair : seeds) {
    const std::vector<uint64_t> a = RetryMoments(pair[0], kRetries);
    const std::vector<uint64_t> b = RetryMoments(pair[1], kRetries);
    int together = 0;  // retries within 100 ms of each other
    for (int i = 0; i < kRetries; ++i) {
      const uint64_t gap = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
      if (gap < 100) ++together;
    }
    EXPECT_LE(together, 2) << pair[0] << " " << pair[1];
    // Past the ramp, the two are typically seconds apart.
    const uint64_t last_gap =
        a.back() > b.back() ? a.back() - b.back() : b.back() - a.back();
    EXPECT_GT(last_gap, 1000u) << pair[0] << " " << pair[1];
  }
}

}  // namespace
}  // namespace net
