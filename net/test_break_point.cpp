/*
 * Runs a range-probe fetch that is cut off when given up, and passes its success, error code and
 * content length to the delegate, if one is set.
 */
#include "net/test_break_point.h"

namespace net {

CTestBreakPoint::CTestBreakPoint(const std::string& url,
                                 TestBreakPointDelegate* delegate)
    : FetchAdapter(FetchRequest(url, kRangeProbe), Release::kCutOff),
      delegate_(delegate) {}

void CTestBreakPoint::FetchComplete(URLFetcher* source) {
  // With no delegate the result is dropped.
  if (!delegate_) return;
  FetchResultInfo info;
  info.error_code = source->error_code();
  info.length_or_position = source->content_length();
  delegate_->OnTestBreakPointComplete(source->succeeded(), &info);
}

}  // namespace net
