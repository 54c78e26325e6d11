/*
 * Maps a failed transfer to a retry delay: DecideRetry sets the attempt and its bounds,
 * DrawRetryDelayMs picks a value inside them, and RetryBackoff::NextDelayMs chains both and stores
 * the attempt for its next call.
 */
#include "net/retry_rule.h"

namespace net {

RetryDecision DecideRetry(int previous_attempt, bool progressed,
                          uint32_t retry_after_ms) {
  RetryDecision d;
  d.attempt = progressed || previous_attempt < 1 ? 1 : previous_attempt + 1;
  if (d.attempt > kRetryCappedAttempt) d.attempt = kRetryCappedAttempt;
  if (d.attempt == 1) {
    d.min_ms = kRetryFirstMinMs;
    d.max_ms = kRetryFirstMaxMs;
  } else {
    // Attempt 3 gives 2000 << 1 = 4000, bounds 2000..4000; attempt 6 gives 32000, capped at 30000.
    uint32_t step = kRetrySecondStepMs << (d.attempt - 2);
    if (step > kRetryCapMs) step = kRetryCapMs;
    d.min_ms = step / 2;
    d.max_ms = step;
  }
  if (retry_after_ms > 0) {
    const uint32_t asked =
        retry_after_ms < kRetryCapMs ? retry_after_ms : kRetryCapMs;
    if (asked > d.min_ms) d.min_ms = asked;
    // Half as long again, so that a crowd told the same moment spreads out.
    const uint32_t spread = asked + asked / 2;
    const uint32_t top = spread < kRetryCapMs ? spread : kRetryCapMs;
    if (top > d.max_ms) d.max_ms = top;
  }
  return d;
}

uint32_t DrawRetryDelayMs(const RetryDecision& decision, uint32_t random) {
  // The +1 makes max_ms reachable: for 500..1500 the span is 1001, so random 1000 gives 1500 and
  // 1001 wraps to 500.
  const uint32_t span = decision.max_ms - decision.min_ms + 1;
  return decision.min_ms + random % span;
}

uint32_t RetryBackoff::NextDelayMs(bool progressed, uint32_t retry_after_ms,
                                   uint32_t random) {
  const RetryDecision d = DecideRetry(attempt_, progressed, retry_after_ms);
  attempt_ = d.attempt;
  return DrawRetryDelayMs(d, random);
}

}  // namespace net
