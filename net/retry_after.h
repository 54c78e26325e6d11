// Reading a server's Retry-After: how long an answer 429 (Too Many
// Requests) or 503 (Service Unavailable) asks the client to wait before it
// asks again. The value is either a number of seconds ("120") or an HTTP
// date ("Fri, 31 Dec 1999 23:59:59 GMT", also the obsolete
// "Friday, 31-Dec-99 23:59:59 GMT" and "Fri Dec 31 23:59:59 1999").
//
// A date is measured against the answer's own Date header when it has a
// readable one, so that a client whose clock is wrong still waits what the
// server meant; otherwise against the client's clock. The retry rule caps
// whatever comes out (retry_rule.h), so a hostile value can only make a
// client wait kRetryCapMs.
//
// Pure; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace net {

// Longest wait this returns: a day. (The retry rule caps it far lower.)
constexpr uint32_t kRetryAfterLimitMs = 86400000;

// Whether an answer with this HTTP status may carry a Retry-After that the
// installer honours: 429 and 503.
bool StatusTakesRetryAfter(unsigned long http_status);

// Milliseconds to wait for Retry-After `value` ("" when absent), given the
// answer's Date header `date` ("" when absent) and the local clock
// `now_unix` (seconds since 1970-01-01 UTC). 0 when there is nothing to
// honour: no value, an unreadable one, or a date not in the future.
// Saturates at kRetryAfterLimitMs.
uint32_t RetryAfterMs(const std::string& value, const std::string& date,
                      int64_t now_unix);

// An HTTP date of any of the three forms above as seconds since 1970 (UTC);
// false when `text` is none of them or names no valid moment.
bool ParseHttpDate(const std::string& text, int64_t* unix_seconds);

}  // namespace net
