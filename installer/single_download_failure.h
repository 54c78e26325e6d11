// What a failed transfer of the resource pack or of a preload package
// leads to, by the HTTP status of its last answer.
//
// A file the server says is not there (404 Not Found, 410 Gone) will not
// appear by asking again: that download ends. The resource pack is then
// left out (the controller sets rcPackFailed and installs without it); a
// preload package is skipped and the next one starts, without
// apkDownloadFailed, so the resource pack's settings are still applied.
// Every other failure (no answer, a cut transfer, any other status) is
// resumed 1 s later from the first byte not yet written, without limit
// (net::SingleRangeRetry).
//
// Pure; any thread.
#pragma once

namespace installer {

enum class SingleDownload { kResourcePack, kPreloadPackage };

enum class FailedDownloadAction {
  kRetry,              // net::SingleRangeRetry resumes it after 1 s
  kLeaveOutRcPack,     // set rcPackFailed; install without the pack
  kSkipPreloadPackage  // go on with the next package (or finish)
};

// `http_status`: the status of the failed transfer's last answer, 0 when
// none came (net::URLFetcher::http_status).
FailedDownloadAction DecideFailedDownload(SingleDownload download,
                                          unsigned long http_status);

// 404 and 410.
bool IsMissingFileStatus(unsigned long http_status);

}  // namespace installer
