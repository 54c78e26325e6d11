#include "net/single_range_retry.h"

#include <string>

#include "base/bind.h"
#include "base/message_loop.h"
#include "net/break_point_fetch_apk.h"
#include "net/break_point_fetch_rc_pack.h"
#include "net/multi_part_rules.h"
#include "simlog/log.h"

namespace net {

SingleRangeRetry::SingleRangeRetry() : weak_factory_(this) {}

SingleRangeRetry::~SingleRangeRetry() = default;

void SingleRangeRetry::PostRcPackRetry(CBreakPointFetchRcPack* fetch,
                                       const FetchResultInfo& info) {
  if (closing_) return;
  g_ui_loop->PostDelayedTask(
      fastdelegate::Bind(
          weak_factory_.GetWeakPtr(), &SingleRangeRetry::RetryRcPackFetch,
          fetch, info.length_or_position, info.range_end, info.progress_base),
      kSingleRangeRetryDelayUs);
}

void SingleRangeRetry::PostApkRetry(CBreakPointFetchApk* fetch,
                                    const FetchResultInfo& info, int index) {
  if (closing_) return;
  QIV_DLOG("the %d apk download failed，now retry", index);
  g_ui_loop->PostDelayedTask(
      fastdelegate::Bind(
          weak_factory_.GetWeakPtr(), &SingleRangeRetry::RetryApkFetch, fetch,
          info.length_or_position, info.range_end, info.progress_base, index),
      kSingleRangeRetryDelayUs);
}

void SingleRangeRetry::RetryRcPackFetch(CBreakPointFetchRcPack* fetch,
                                        DWORD begin, DWORD end,
                                        DWORD progress_base) {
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
