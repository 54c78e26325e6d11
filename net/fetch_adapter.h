// FetchAdapter: the common part of every transfer adapter. An adapter owns
// one URLFetcher (public `fetcher`: the controller sets its URL, range and
// POST fields and reads its results through it), receives the fetcher's
// callbacks and forwards a reduced, typed result to a purpose-specific
// delegate interface (fetch_delegates.h).
//
// A fetcher is replaced, never restarted while it runs: ReplaceFetcher()
// orphans the old one (its late callbacks are dropped; a run still in
// progress ends on its own) before the new one exists.
//
// Giving the fetcher up (DetachFetcher(), the user quit; the destructor)
// never lets a callback reach the adapter again. What happens to a run in
// progress depends on what the adapter carries (Release):
//  - downloads, the range probe and queries are cut off at once (their
//    handles closed), so quitting never waits for the network;
//  - reports are orphaned: they are fire-and-forget and usually sent just
//    before quitting (the download-cancel report), so the request goes on to
//    its end, unheard. The IO loop's teardown bounds how long it may take
//    (teardown_grace.h).
//
// Threads: UI thread only.
#pragma once

#include "base/ref_counted.h"
#include "net/fetch_request.h"
#include "net/url_fetcher.h"

namespace net {

class FetchAdapter : public URLFetcher::URLFetcherDelegate {
 public:
  FetchAdapter(const FetchAdapter&) = delete;
  FetchAdapter& operator=(const FetchAdapter&) = delete;
  ~FetchAdapter() override;

  // Cuts the current fetcher off from this adapter and makes a new one for
  // `request`, with this adapter as its delegate. Does not start it. A run
  // of the old fetcher still in progress is not cancelled: it ends on its
  // own and reports to nobody (a report replaced by the next one is still
  // delivered).
  void ReplaceFetcher(const FetchRequest& request);

  // Gives the current fetcher up and keeps it: nothing more is reported
  // (the user quit; the controller stops every transfer). A run in progress
  // is cut off, or, for a report, orphaned (see Release).
  void DetachFetcher();

  base::scoped_refptr<URLFetcher> fetcher;

 protected:
  // What giving the fetcher up does to a run in progress.
  enum class Release {
    kCutOff,     // closed at once (downloads, probe, queries)
    kLetFinish,  // goes on to its end, unheard (reports)
  };

  FetchAdapter(const FetchRequest& request, Release release);

 private:
  const Release release_;
};

}  // namespace net
