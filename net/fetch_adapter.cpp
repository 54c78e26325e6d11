/*
 * Keeps a URLFetcher that reports to this adapter. Replacing it orphans the old fetcher, and
 * destruction orphans or detaches it according to the Release mode chosen at construction.
 */
#include "net/fetch_adapter.h"

namespace net {

FetchAdapter::FetchAdapter(const FetchRequest& request, Release release)
    : fetcher(new URLFetcher(request, this)), release_(release) {}

FetchAdapter::~FetchAdapter() { DetachFetcher(); }

void FetchAdapter::ReplaceFetcher(const FetchRequest& request) {
  if (fetcher) fetcher->Orphan();
  fetcher = new URLFetcher(request, this);
}

void FetchAdapter::DetachFetcher() {
  if (!fetcher) return;
  if (release_ == Release::kLetFinish)
    fetcher->Orphan();
  else
    fetcher->Detach();
}

}  // namespace net
