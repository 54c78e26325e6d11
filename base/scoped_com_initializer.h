// ScopedComInitializer: COM for the lifetime of one scope on the calling
// thread.
//
// CoInitializeEx is counted per thread, and each successful call must be
// matched by one CoUninitialize. A thread that already runs in the other
// apartment kind answers RPC_E_CHANGED_MODE: COM is usable there all the
// same (in the existing apartment), but that call must not be matched, or
// it would tear down the apartment the thread's owner set up. So the
// destructor uninitialises only after a successful call.
//
// Threads: construct and destroy on the same thread.
#pragma once

#include <objbase.h>

namespace base {

class ScopedComInitializer {
 public:
  // `apartment`: COINIT_APARTMENTTHREADED (what CoInitialize(NULL) asks
  // for) or COINIT_MULTITHREADED.
  explicit ScopedComInitializer(DWORD apartment)
      : result_(CoInitializeEx(nullptr, apartment)) {}
  ~ScopedComInitializer() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ScopedComInitializer(const ScopedComInitializer&) = delete;
  ScopedComInitializer& operator=(const ScopedComInitializer&) = delete;

  // true when COM can be used on this thread: initialised here, already
  // initialised in the same kind (S_FALSE), or in the other kind.
  bool usable() const {
    return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE;
  }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace base
