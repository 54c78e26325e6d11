// How long the teardown of "io_thread" lets a transfer that has already
// started run on before it closes the transfer's handles.
//
// Reports (ping GETs and form POSTs) are fire-and-forget and are often sent
// just before the installer quits: the download-cancel report leaves as the
// user confirms the quit, and the loops are torn down a moment later. Such a
// request needs far less than a second to reach the server, but closing its
// handles at teardown would lose it. So a report that its owner has not
// cancelled gets until one deadline, kReportGraceMs after the teardown
// began and shared by every transfer of that teardown, to finish; then its
// handles are closed, so quitting waits at most that long for the network.
// Downloads and queries get no grace: their result is of no use once the
// installer quits, and a download could hold the process for minutes.
//
// Threads: pure functions.
#pragma once

#include <windows.h>

#include <cstdint>

namespace net {

constexpr DWORD kReportGraceMs = 3000;

// Whether a transfer of `request_type` is a report (ping GET or form POST).
bool IsReportRequest(int request_type);

// Milliseconds that a running transfer of `request_type` may still take at
// `now_us`, when the teardown began at `teardown_began_us` (both
// NowMicroseconds). 0 for a cancelled transfer, for anything that is not a
// report, and once the shared deadline has passed.
DWORD TeardownGraceMs(int request_type, bool cancelled,
                      int64_t teardown_began_us, int64_t now_us);

// Closing a run's handles normally frees its worker at once; where it does
// not (wine leaves a request whose answer never comes blocked), the
// teardown stops waiting kCancelledWorkerWaitMs after it began, a deadline
// shared by every run of that teardown, and leaves such workers behind.
constexpr DWORD kCancelledWorkerWaitMs = 10000;
// A worker is always given this long after its handles were closed.
constexpr DWORD kCancelledWorkerMinWaitMs = 200;

// Milliseconds to wait for a cancelled run's worker at `now_us`, when the
// teardown began at `teardown_began_us`: what is left of the shared
// deadline, never less than kCancelledWorkerMinWaitMs.
DWORD CancelledWorkerWaitMs(int64_t teardown_began_us, int64_t now_us);

}  // namespace net
