// What a failed transfer of the resource pack or of a preload package
// leads to, by the HTTP status of its last answer and by whether the
// download still makes progress.
//
// A file the server says is not there (404 Not Found, 410 Gone) will not
// appear by asking again: that download ends. So does a download that has
// brought no byte for kOptionalDownloadStallMs while its transfers kept
// failing (403 from an expired token, 5xx, a refused connection, a name
// that does not resolve): asking on would hold the installation for ever,
// and both downloads are optional. The resource pack is then left out (the
// controller sets rcPackFailed and installs with the standard shortcuts); a
// preload package is skipped and the next one starts, without
// apkDownloadFailed, so the resource pack's settings are still applied.
// Every other failure (a cut transfer that brought bytes, any status while
// the limit has not passed) is resumed from the first byte not yet written
// after the retry rule's delay (net::SingleRangeRetry, net/retry_rule.h).
//
// Pure; any thread.
#pragma once

#include <cstdint>

namespace installer {

enum class SingleDownload { kResourcePack, kPreloadPackage };

enum class FailedDownloadAction {
  kRetry,              // net::SingleRangeRetry resumes it (retry rule)
  kLeaveOutRcPack,     // set rcPackFailed; install without the pack
  kSkipPreloadPackage  // go on with the next package (or finish)
};

// An optional download that brought no byte for this long is given up.
constexpr uint32_t kOptionalDownloadStallMs = 60000;

// The limit in force: kOptionalDownloadStallMs, unless `knob` (the text of
// the test-only environment variable QIV_TEST_STALL_LIMIT_MS; null when it
// is not set) is a decimal number of milliseconds from 1 up to that: the
// knob can only shorten the wait.
uint32_t StallLimitMs(const char* knob);

// Where an optional download last made progress: the position its
// transfers had reached, and when (timeGetTime milliseconds).
struct ProgressMark {
  uint32_t position = 0;
  uint32_t tick = 0;
};

// A transfer of the download ended (failed) at `position` at `now`: the
// mark moves on when the position advanced, and stays otherwise.
ProgressMark UpdateProgressMark(const ProgressMark& mark, uint32_t position,
                                uint32_t now);

// Whether no byte arrived for `limit_ms` since the mark (tick counts wrap
// after 49.7 days; the difference is taken modulo 2^32).
bool ProgressStalled(const ProgressMark& mark, uint32_t now, uint32_t limit_ms);

// `http_status`: the status of the failed transfer's last answer, 0 when
// none came (net::URLFetcher::http_status). `stalled`: ProgressStalled.
FailedDownloadAction DecideFailedDownload(SingleDownload download,
                                          unsigned long http_status,
                                          bool stalled);

// 404 and 410.
bool IsMissingFileStatus(unsigned long http_status);

}  // namespace installer
