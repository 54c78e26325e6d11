/*
 * Forwards a ranged download's completion and progress to an optional BreakPointFetchDelegate. The
 * RangeFetchAdapter base is built from the URL, target file and byte range.
 */
#include "net/break_point_fetch.h"

namespace net {

CBreakPointFetch::CBreakPointFetch(const std::string& url,
                                   const std::wstring& file, DWORD begin,
                                   DWORD end, BreakPointFetchDelegate* delegate)
    : RangeFetchAdapter(url, file, begin, end), delegate_(delegate) {}

void CBreakPointFetch::FetchComplete(URLFetcher* source) {
  FetchResultInfo info = ResultOf(source);
  if (delegate_)
    delegate_->OnBreakPointFetchComplete(source->succeeded(), &info, this);
}

void CBreakPointFetch::FetchProgress(URLFetcher* /*source*/, float fraction) {
  // progress is stored before the delegate check, so it is kept whether or not there is a
  // delegate.
  progress = fraction;
  if (delegate_) delegate_->OnBreakPointFetchProgress(fraction);
}

}  // namespace net
