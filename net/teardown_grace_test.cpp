#include "net/teardown_grace.h"

#include "gtest/gtest.h"
#include "net/fetch_request.h"

namespace net {
namespace {

TEST(TeardownGraceTest, OnlyReportsStillRunningGetTheRestOfTheSharedDeadline) {
  const int64_t began = 50000000;  // the teardown began at 50 s
  const struct {
    int type;
    bool cancelled;
    int64_t now_us;
    DWORD grace_ms;
  } cases[] = {
      {kPingGet, false, began, kReportGraceMs},
      {kFormPost, false, began, kReportGraceMs},
      // A second report waits only for what the first one left.
      {kPingGet, false, began + 1200000, kReportGraceMs - 1200},
      {kPingGet, false, began + 1200400, kReportGraceMs - 1200},  // rounded up
      {kPingGet, false, began + kReportGraceMs * 1000 - 1, 1},
      {kPingGet, false, began + kReportGraceMs * 1000, 0},
      {kFormPost, false, began + 60000000, 0},
      // A clock read before the teardown began never stretches the grace.
      {kPingGet, false, began - 5000000, kReportGraceMs},
      // Given up by its owner, or not a report: cut off at once.
      {kPingGet, true, began, 0},
      {kFormPost, true, began, 0},
      {kStringGet, false, began, 0},
      {kFileGet, false, began, 0},
      {kRangeGet, false, began, 0},
      {kRangeProbe, false, began, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TeardownGraceMs(c.type, c.cancelled, began, c.now_us), c.grace_ms)
        << "type " << c.type << " cancelled " << c.cancelled << " at "
        << c.now_us - began;
  }
}

TEST(TeardownGraceTest, CancelledWorkersShareOneDeadlineWithAFloor) {
  const int64_t began = 50000000;
  const struct {
    int64_t now_us;
    DWORD wait_ms;
  } cases[] = {
      {began, kCancelledWorkerWaitMs},
      // A later run waits only for what the earlier ones left.
      {began + 3000000, kCancelledWorkerWaitMs - 3000},
      {began + 3000400, kCancelledWorkerWaitMs - 3000},  // rounded up
      // Near or past the deadline a freed worker still gets a moment.
      {began + kCancelledWorkerWaitMs * 1000 - 100000,
       kCancelledWorkerMinWaitMs},
      {began + kCancelledWorkerWaitMs * 1000, kCancelledWorkerMinWaitMs},
      {began + 600000000, kCancelledWorkerMinWaitMs},
      // A clock read before the teardown began never stretches the wait.
      {began - 5000000, kCancelledWorkerWaitMs},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CancelledWorkerWaitMs(began, c.now_us), c.wait_ms)
        << "at " << c.now_us - began;
  }
}

}  // namespace
}  // namespace net
