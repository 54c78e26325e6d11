#include "net/retry_after.h"

#include "gtest/gtest.h"

namespace net {
namespace {

// 1994-11-06 08:49:37 UTC.
constexpr int64_t kNov6 = 784111777;

TEST(RetryAfterTest, HttpDatesOfEveryForm) {
  const struct {
    const char* text;
    bool ok;
    int64_t unix_seconds;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", true, kNov6},
      {"Sunday, 06-Nov-94 08:49:37 GMT", true, kNov6},
      {"Sun Nov  6 08:49:37 1994", true, kNov6},
      {"Thu, 01 Jan 1970 00:00:00 GMT", true, 0},
      {"Tue, 29 Feb 2028 23:59:59 GMT", true, 1835481599},
      {"Wednesday, 01-Mar-28 00:00:00 GMT", true, 1835481600},  // 2028
      {"Sat, 31 Dec 2016 23:59:60 GMT", true, 1483228799},      // leap second
      {"sun, 06 nov 1994 08:49:37 GMT", true, kNov6},
      {"Sun, 06 Nov 1994 08:49:37 UTC", false, 0},  // only GMT
      {"Sun, 29 Feb 2023 08:49:37 GMT", false, 0},  // no such day
      {"Sun, 06 Nox 1994 08:49:37 GMT", false, 0},
      {"Sun, 06 Nov 1994 24:00:00 GMT", false, 0},
      {"Sun, 06 Nov 1994 8:49:37 GMT", false, 0},
      {"Sun, 06 Nov 94 08:49:37 GMT", false, 0},
      {"Sun, 06 Nov 1969 08:49:37 GMT", false, 0},
      {"Sunday, 6-Nov-94 08:49:37 GMT", false, 0},
      {"", false, 0},
      {"120", false, 0},
  };
  for (const auto& c : cases) {
    int64_t got = -1;
    EXPECT_EQ(ParseHttpDate(c.text, &got), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(got, c.unix_seconds) << c.text;
    }
  }
}

// (Retry-After, Date, local clock) -> milliseconds to wait.
TEST(RetryAfterTest, WaitTable) {
  const struct {
    const char* value;
    const char* date;
    int64_t now;
    uint32_t ms;
  } cases[] = {
      {"", "", kNov6, 0},
      {"0", "", kNov6, 0},
      {"7", "", kNov6, 7000},
      {" 120 ", "", kNov6, 120000},
      {"1.5", "", kNov6, 0},
      {"-5", "", kNov6, 0},
      {"10s", "", kNov6, 0},
      {"99999999999999999999999", "", kNov6, kRetryAfterLimitMs},
      // A date: measured against the answer's own Date, whatever the local
      // clock says (it is a day off here) ...
      {"Sun, 06 Nov 1994 08:50:07 GMT", "Sun, 06 Nov 1994 08:49:37 GMT",
       kNov6 + 86400, 30000},
      {"Sun Nov  6 08:49:47 1994", "Sun, 06 Nov 1994 08:49:37 GMT", 0, 10000},
      // ... or against the local clock when the answer has none readable.
      {"Sun, 06 Nov 1994 08:49:42 GMT", "", kNov6, 5000},
      {"Sun, 06 Nov 1994 08:49:42 GMT", "yesterday", kNov6, 5000},
      // Past or present: nothing to wait for.
      {"Sun, 06 Nov 1994 08:49:37 GMT", "", kNov6, 0},
      {"Sun, 06 Nov 1994 08:00:00 GMT", "", kNov6, 0},
      // Far away: saturates.
      {"Fri, 31 Dec 9999 23:59:59 GMT", "", kNov6, kRetryAfterLimitMs},
      {"tomorrow", "", kNov6, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RetryAfterMs(c.value, c.date, c.now), c.ms) << c.value;
}

TEST(RetryAfterTest, OnlyTooManyRequestsAndUnavailable) {
  EXPECT_TRUE(StatusTakesRetryAfter(429));
  EXPECT_TRUE(StatusTakesRetryAfter(503));
  for (unsigned long status : {0ul, 200ul, 206ul, 301ul, 404ul, 500ul, 502ul})
    EXPECT_FALSE(StatusTakesRetryAfter(status)) << status;
}

}  // namespace
}  // namespace net
