/*
 * Turns a finished string GET into a UrlAnswer. Retry-After is kept even on failure, but text,
 * bytes and signature are filled only on success, so a failed query arrives as empty strings.
 */
#include "net/fetch_url.h"

namespace net {

CFetchUrl::CFetchUrl(const std::string& url, FetchURLDelegate* delegate)
    : FetchAdapter(FetchRequest(url), Release::kCutOff), delegate_(delegate) {}

void CFetchUrl::FetchComplete(URLFetcher* source) {
  UrlAnswer answer;
  answer.retry_after_ms = source->retry_after_ms();
  if (source->succeeded()) {
    answer.text = source->response_body();
    answer.bytes = source->response_bytes();
    answer.signature = source->signature_header();
  }
  if (delegate_) delegate_->OnFetchUrlComplete(answer);
}

}  // namespace net
