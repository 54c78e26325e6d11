// The one rule for how long a failed transfer waits before it is tried
// again: every retry of the installer follows it (the package query, the
// four parts of the install pack, the single stream, the resource pack and
// the preload packages).
//
// Why not a fixed second: a download server or API host that fails for a
// few minutes meets every running installer at once, and a fixed short
// wait turns each of them into a request every second or two for as long
// as the outage lasts, and then into a crowd at the moment it recovers. So
// a transfer that keeps failing without making progress backs off
// exponentially, with the delay drawn at random inside each step (so that
// installers that failed together do not come back together), up to a cap;
// the first retry after progress is as quick as a single dropped connection
// needs. A server that says when to come back (Retry-After on 429 or 503)
// is believed up to the same cap.
//
//   attempt  delay drawn from (ms)
//   1        500 .. 1500         (the first retry, or the first after progress)
//   2        1000 .. 2000        step 2 s
//   3        2000 .. 4000        step 4 s
//   4        4000 .. 8000
//   5        8000 .. 16000
//   6 on     15000 .. 30000      the step is capped at 30 s
//
// Threads: DecideRetry and DrawRetryDelayMs are pure (any thread);
// a RetryBackoff belongs to the thread of the transfer it schedules (the UI
// thread in the installer).
#pragma once

#include <cstdint>

namespace net {

constexpr uint32_t kRetryFirstMinMs = 500;
constexpr uint32_t kRetryFirstMaxMs = 1500;
// The step of attempt 2; each later attempt doubles it.
constexpr uint32_t kRetrySecondStepMs = 2000;
// No delay is longer, whatever the attempt or the server's Retry-After.
constexpr uint32_t kRetryCapMs = 30000;
// The attempt from which the step is the cap; attempts beyond it count as
// this one.
constexpr int kRetryCappedAttempt = 6;

struct RetryDecision {
  // 1 for the first retry of a series (after progress or none yet), else
  // one more than the previous attempt, at most kRetryCappedAttempt.
  int attempt;
  // The delay is drawn from [min_ms, max_ms] (both included).
  uint32_t min_ms;
  uint32_t max_ms;
};

// The retry after a failed transfer.
//   previous_attempt: the attempt of the retry that led to the failed
//     transfer, 0 when it was the transfer's first try.
//   progressed: the failed transfer made progress before it failed (a byte
//     of its range arrived; for a query: never, an answer that parses ends
//     its retries). Progress starts a new series at attempt 1.
//   retry_after_ms: what the failed answer's Retry-After asked for (0: no
//     such header; see RetryAfterMs). The delay is then at least that,
//     capped at kRetryCapMs, and drawn up to half as long again (capped),
//     so that clients told the same moment still spread out.
RetryDecision DecideRetry(int previous_attempt, bool progressed,
                          uint32_t retry_after_ms);

// A delay in [decision.min_ms, decision.max_ms] from any 32-bit random
// value (uniform when `random` is).
uint32_t DrawRetryDelayMs(const RetryDecision& decision, uint32_t random);

// The attempt counter of one retried transfer: DecideRetry and the draw in
// one step. Reset() when the transfer starts over on other content (the
// next preload package).
class RetryBackoff {
 public:
  // A transfer failed: the delay in milliseconds before it is tried again.
  // `random`: a value of the process's random source (NextRetryRandom).
  uint32_t NextDelayMs(bool progressed, uint32_t retry_after_ms,
                       uint32_t random);
  void Reset() { attempt_ = 0; }
  // The attempt of the last delay given (0 before the first failure).
  int attempt() const { return attempt_; }

 private:
  int attempt_ = 0;
};

}  // namespace net
