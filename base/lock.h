// Lock: the one lock of the program, a critical section (slim reader/writer
// locks and condition variables need Vista; the installer loads on XP SP3).
// AutoLock holds it for a scope, so no path out of a function forgets to
// leave it.
//
// Threads: any thread. Re-entrant on the holding thread, as a critical
// section is: ExitCallbacks relies on that (a callback that runs under its
// lock may register another). Everything else takes it once.
#pragma once

#include <windows.h>

namespace base {

class Lock {
 public:
  Lock() { InitializeCriticalSection(&section_); }
  ~Lock() { DeleteCriticalSection(&section_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void Acquire() { EnterCriticalSection(&section_); }
  void Release() { LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

class AutoLock {
 public:
  explicit AutoLock(Lock& lock) : lock_(lock) { lock_.Acquire(); }
  ~AutoLock() { lock_.Release(); }
  AutoLock(const AutoLock&) = delete;
  AutoLock& operator=(const AutoLock&) = delete;

 private:
  Lock& lock_;
};

}  // namespace base
