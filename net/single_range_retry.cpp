/*
 * Schedules delayed resumes of the resource pack and preload package downloads on g_ui_loop. Each
 * Post method gets a delay from its own RetryBackoff through NextDelayMs, which also records it in
 * last_delay_ms_, and posts a task bound to a weak pointer. That task, unless closing_ is set,
 * calls Resume to restart the adapter's transfer from the position the failed transfer reached.
 * Close sets closing_ and invalidates the weak pointers, so tasks already posted never run.
 */
#include "net/single_range_retry.h"

#include <string>

#include "base/bind.h"
#include "base/message_loop.h"
#include "net/break_point_fetch_apk.h"
#include "net/break_point_fetch_rc_pack.h"
#include "net/retry_random.h"
#include "simlog/log.h"

namespace net {

SingleRangeRetry::SingleRangeRetry() : weak_factory_(this) {}

SingleRangeRetry::~SingleRangeRetry() = default;

void SingleRangeRetry::PostRcPackRetry(CBreakPointFetchRcPack* fetch,
                                       const FetchResultInfo& info) {
  if (closing_) return;
  const uint32_t delay_ms = NextDelayMs(&rc_backoff_, info);
  QIV_DLOG("rc pack retries in %lu ms (attempt %d)",
           static_cast<unsigned long>(delay_ms), rc_backoff_.attempt());
  // PostDelayedTask takes microseconds, so 1500 ms becomes 1500000; the resume starts at
  // info.length_or_position, the byte the failed transfer reached.
  g_ui_loop->PostDelayedTask(
      fastdelegate::Bind(
          weak_factory_.GetWeakPtr(), &SingleRangeRetry::RetryRcPackFetch,
          fetch, info.length_or_position, info.range_end, info.progress_base),
      static_cast<int64_t>(delay_ms) * 1000);
}

void SingleRangeRetry::PostApkRetry(CBreakPointFetchApk* fetch,
                                    const FetchResultInfo& info, int index) {
  if (closing_) return;
  QIV_DLOG("the %d apk download failed，now retry", index);
  // Another index means another package, so its count restarts at 0 and its first retry is attempt
  // 1 rather than a continuation of the previous package's series.
  if (index != apk_index_) {
    apk_backoff_.Reset();
    apk_index_ = index;
  }
  const uint32_t delay_ms = NextDelayMs(&apk_backoff_, info);
  QIV_DLOG("apk%d retries in %lu ms (attempt %d)", index,
           static_cast<unsigned long>(delay_ms), apk_backoff_.attempt());
  g_ui_loop->PostDelayedTask(
      fastdelegate::Bind(
          weak_factory_.GetWeakPtr(), &SingleRangeRetry::RetryApkFetch, fetch,
          info.length_or_position, info.range_end, info.progress_base, index),
      static_cast<int64_t>(delay_ms) * 1000);
}

uint32_t SingleRangeRetry::NextDelayMs(RetryBackoff* backoff,
                                       const FetchResultInfo& info) {
  last_delay_ms_ = backoff->NextDelayMs(info.progressed(), info.retry_after_ms,
                                        NextRetryRandom());
  return last_delay_ms_;
}

void SingleRangeRetry::RetryRcPackFetch(CBreakPointFetchRcPack* fetch,
                                        DWORD begin, DWORD end,
                                        DWORD progress_base) {
  // Also stops a direct call after Close, which invalidating the weak pointers alone does not
  // cover.
  if (closing_) return;
  Resume(fetch, begin, end, progress_base);
}

void SingleRangeRetry::RetryApkFetch(CBreakPointFetchApk* fetch, DWORD begin,
                                     DWORD end, DWORD progress_base,
                                     int index) {
  if (closing_) return;
  QIV_DLOG("retry download,the %d apk", index);
  Resume(fetch, begin, end, progress_base);
}

void SingleRangeRetry::Close() {
  closing_ = true;
  weak_factory_.InvalidateWeakPtrs();
}

void SingleRangeRetry::Resume(RangeFetchAdapter* adapter, DWORD begin,
                              DWORD end, DWORD progress_base) {
  // Copies: the failed fetcher goes away as it is replaced.
  const std::string url = adapter->fetcher->url();
  const std::wstring file = adapter->fetcher->target_file();
  adapter->Resume(url, file, begin, end, progress_base);
}

}  // namespace net
