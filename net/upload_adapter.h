// UploadAdapter: the one implementation shared by the three report senders
// (two ping GETs and the form POST). Each only learns whether its request
// went through and passes that to the single operation of its interface.
// Giving its fetcher up (the user quit, destruction) orphans a report in
// progress instead of cutting it off: a report sent just before quitting
// still leaves.
// Threads: UI thread only.
#pragma once

#include <string>

#include "net/fetch_adapter.h"

namespace net {

template <class Interface, void (Interface::*Operation)(bool)>
class UploadAdapter : public FetchAdapter {
 public:
  void FetchComplete(URLFetcher* source) override {
    if (delegate_) (delegate_->*Operation)(source->succeeded());
  }

 protected:
  UploadAdapter(const std::string& url, int type, Interface* delegate)
      : FetchAdapter(FetchRequest(url, type), Release::kLetFinish),
        delegate_(delegate) {}

 private:
  Interface* delegate_;
};

}  // namespace net
