// SingleRangeRetry: resumes the downloads that come as one range, the
// resource pack and the preload packages, after a failed transfer: after
// the delay of the retry rule (retry_rule.h; each download keeps its own
// attempt count, and a new preload package starts a new one), at the first
// byte not yet written, from the URL into the file of the failed transfer,
// with its progress base kept (so its progress goes on from where it
// stopped). There is no limit on retries; only Close() (the owner's closing
// flag: the user quit) stops them.
//
// The owner (the installer controller) keeps one beside its
// CBreakPointFetchRcPack and CBreakPointFetchApk adapters and calls it from
// their completion handlers when the transfer failed:
//   OnRcPackFetchComplete(false, info, fetch) -> PostRcPackRetry(fetch, *info)
//   OnApkFetchComplete(false, info, fetch)    -> PostApkRetry(fetch, *info, i)
// and Close() as it sets its closing flag. The delayed RetryRcPackFetch /
// RetryApkFetch give the adapter a new fetcher (ranges allowed again; the old
// one is cut off) and start it; its completion reaches the owner through the
// adapter as before, so a failure there is posted again the same way.
//
// Threads: UI thread only. The delayed tasks hold a weak pointer, so
// destroying this object cancels them as well. The adapters must outlive
// it, and the owner starts nothing else on an adapter while its retry is
// pending.
#pragma once

#include <windows.h>

#include "base/weak_ptr.h"
#include "net/fetch_delegates.h"
#include "net/retry_rule.h"

namespace net {

class RangeFetchAdapter;

class SingleRangeRetry {
 public:
  SingleRangeRetry();
  SingleRangeRetry(const SingleRangeRetry&) = delete;
  SingleRangeRetry& operator=(const SingleRangeRetry&) = delete;
  ~SingleRangeRetry();

  // The resource pack's transfer failed with `info` (position reached,
  // range end, progress base, where the transfer began, Retry-After):
  // RetryRcPackFetch runs after the retry rule's delay. Nothing once closed.
  void PostRcPackRetry(CBreakPointFetchRcPack* fetch,
                       const FetchResultInfo& info);
  // Preload package `index` (0-based) failed: logs "the %d apk download
  // failed，now retry" (debug) and RetryApkFetch runs after the retry rule's
  // delay (counted afresh for a package other than the last one that
  // failed). Nothing once closed.
  void PostApkRetry(CBreakPointFetchApk* fetch, const FetchResultInfo& info,
                    int index);

  // The delayed tasks: nothing once closed; otherwise resume [begin, end)
  // of the adapter's transfer with `progress_base`. RetryApkFetch logs
  // "retry download,the %d apk" (debug) with the package index.
  void RetryRcPackFetch(CBreakPointFetchRcPack* fetch, DWORD begin, DWORD end,
                        DWORD progress_base);
  void RetryApkFetch(CBreakPointFetchApk* fetch, DWORD begin, DWORD end,
                     DWORD progress_base, int index);

  // The owner is closing: every pending and later retry does nothing.
  // Permanent.
  void Close();
  bool closing() const { return closing_; }

  // The delay of the last retry posted, in milliseconds (tests, the log).
  uint32_t last_delay_ms() const { return last_delay_ms_; }

 private:
  // A new fetcher for [begin, end) of the URL and file that `adapter`'s
  // current fetcher was given, started.
  static void Resume(RangeFetchAdapter* adapter, DWORD begin, DWORD end,
                     DWORD progress_base);

  // The delay for a failed transfer that reached `info`, by `backoff`.
  uint32_t NextDelayMs(RetryBackoff* backoff, const FetchResultInfo& info);

  bool closing_ = false;
  RetryBackoff rc_backoff_;
  RetryBackoff apk_backoff_;
  int apk_index_ = -1;  // the package apk_backoff_ counts for
  uint32_t last_delay_ms_ = 0;
  base::WeakPtrFactory<SingleRangeRetry> weak_factory_;
};

}  // namespace net
