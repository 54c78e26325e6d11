#include "net/internet_handles.h"

#include <utility>

namespace net {

InternetHandles::InternetHandles() = default;

InternetHandles::~InternetHandles() { CloseAll(); }

bool InternetHandles::Adopt(HINTERNET handle) {
  // Declared first, so a refused handle is closed after the lock is left.
  ScopedInternetHandle owner(handle);
  base::AutoLock hold(lock_);
  if (cancelled() || count_ >= kMaxHandles) return false;
  handles_[count_++] = std::move(owner);
  return true;
}

void InternetHandles::CloseAll() {
  base::AutoLock hold(lock_);
  CloseLocked();
}

void InternetHandles::Cancel() {
  base::AutoLock hold(lock_);
  cancelled_.store(true);
  CloseLocked();
}

int InternetHandles::held_count() const {
  base::AutoLock hold(lock_);
  return count_;
}

void InternetHandles::CloseLocked() {
  // Children before their parents: request, connection, root.
  while (count_ > 0) handles_[--count_].Close();
}

}  // namespace net
