/*
 * A ranged fetch adapter built on FetchAdapter with a FetchRequest for [begin, end) and
 * Release::kCutOff. StartRange configures and starts the existing fetcher for a range's first
 * transfer. Resume swaps in a fresh fetcher for a broken range. ResultOf copies the finished
 * fetcher's position, range and progress base into the FetchResultInfo that completions report.
 */
#include "net/range_fetch_adapter.h"

namespace net {

RangeFetchAdapter::RangeFetchAdapter(const std::string& url,
                                     const std::wstring& file, DWORD begin,
                                     DWORD end)
    : FetchAdapter(FetchRequest(url, file, begin, end), Release::kCutOff) {}

void RangeFetchAdapter::StartRange(const std::string& url,
                                   const std::wstring& file, DWORD begin,
                                   DWORD end, DWORD progress_base) {
  fetcher->set_url(url);
  fetcher->set_target_file(file);
  // The progress base is set apart from begin, so a range's share is still measured from its
  // original start.
  fetcher->set_range(begin, end);
  fetcher->set_progress_base(progress_base);
  fetcher->Start();
}

void RangeFetchAdapter::Resume(const std::string& url, const std::wstring& file,
                               DWORD begin, DWORD end, DWORD progress_base) {
  ReplaceFetcher(FetchRequest(url, file, begin, end));
  // This must follow ReplaceFetcher, since the new fetcher is built from the request alone and
  // does not carry the old fetcher's base.
  fetcher->set_progress_base(progress_base);
  fetcher->Start();
}

FetchResultInfo RangeFetchAdapter::ResultOf(const URLFetcher* source) {
  FetchResultInfo info;
  info.error_code = source->error_code();
  info.length_or_position = source->position();
  info.range_end = source->range_end();
  info.progress_base = source->progress_base();
  info.range_begin = source->range_begin();
  info.retry_after_ms = source->retry_after_ms();
  return info;
}

}  // namespace net
