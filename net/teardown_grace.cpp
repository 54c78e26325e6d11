/*
 * Computes how long teardown waits: TeardownGraceMs gives uncancelled reports what remains of one
 * shared deadline, and CancelledWorkerWaitMs does the same for cancelled workers, with a floor.
 */
#include "net/teardown_grace.h"

#include "net/fetch_request.h"

namespace net {

bool IsReportRequest(int request_type) {
  return request_type == kPingGet || request_type == kFormPost;
}

DWORD TeardownGraceMs(int request_type, bool cancelled,
                      int64_t teardown_began_us, int64_t now_us) {
  if (cancelled || !IsReportRequest(request_type)) return 0;
  const int64_t deadline_us =
      teardown_began_us + static_cast<int64_t>(kReportGraceMs) * 1000;
  if (now_us >= deadline_us) return 0;
  // Rounded up: a wait that ends a fraction early would cut a report off
  // before its deadline.
  const int64_t left_ms = (deadline_us - now_us + 999) / 1000;
  // The clamp covers a now_us earlier than teardown_began_us, which would otherwise leave more
  // than the whole grace.
  return left_ms > kReportGraceMs ? kReportGraceMs
                                  : static_cast<DWORD>(left_ms);
}

DWORD CancelledWorkerWaitMs(int64_t teardown_began_us, int64_t now_us) {
  const int64_t deadline_us =
      teardown_began_us + static_cast<int64_t>(kCancelledWorkerWaitMs) * 1000;
  const int64_t left_ms = (deadline_us - now_us + 999) / 1000;
  // A passed deadline makes left_ms zero or negative and still gets the 200 ms floor; 50 us left
  // rounds up to 1 ms and also becomes 200.
  if (left_ms <= kCancelledWorkerMinWaitMs) return kCancelledWorkerMinWaitMs;
  return left_ms > kCancelledWorkerWaitMs ? kCancelledWorkerWaitMs
                                          : static_cast<DWORD>(left_ms);
}

}  // namespace net
