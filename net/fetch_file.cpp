/*
 * Turns a file GET's results into FetchFileDelegate calls. The completion becomes a success flag
 * plus a stack FetchResultInfo holding the bytes written, and progress fractions pass straight
 * through.
 */
#include "net/fetch_file.h"

namespace net {

CFetchFile::CFetchFile(const std::string& url, const std::wstring& file,
                       FetchFileDelegate* delegate)
    : FetchAdapter(FetchRequest(url, file), Release::kCutOff),
      delegate_(delegate) {}

void CFetchFile::FetchComplete(URLFetcher* source) {
  // With no delegate, completions are dropped.
  if (!delegate_) return;
  FetchResultInfo info;
  info.error_code = source->error_code();
  info.length_or_position = source->position();
  info.retry_after_ms = source->retry_after_ms();
  delegate_->OnFetchFileComplete(source->succeeded(), &info);
}

void CFetchFile::FetchProgress(URLFetcher* /*source*/, float fraction) {
  if (delegate_) delegate_->OnFetchFileProgress(fraction);
}

}  // namespace net
