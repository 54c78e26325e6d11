// ThreadChecker: makes the thread rules stated at declarations ("UI thread
// only", "loop's thread only") checked, not only written. An object keeps a
// checker bound to the thread that made it (or to the first thread that
// asks, after DetachFromThread) and asks it at each call that has a rule.
//
// The check is on in every build: it costs one GetCurrentThreadId() and a
// compare. A violation goes to the failure handler: by default it writes
// "thread check failed" with the place to the debugger output and ends the
// process (a call from the wrong thread is a race that would otherwise
// corrupt state silently). Tests install a recording handler instead.
//
// Threads: CalledOnValidThread from any thread; DetachFromThread only while
// no other thread uses the object.
#pragma once

#include <windows.h>

#include <atomic>

namespace base {

class ThreadChecker {
 public:
  // Called with the file and line of the failed check. Must not return
  // into the caller's broken state for long: the default one ends the
  // process.
  typedef void (*FailureHandler)(const char* file, int line);

  // Bound to the calling thread.
  ThreadChecker() : owner_(GetCurrentThreadId()) {}

  // True on the bound thread; binds to the caller when detached.
  bool CalledOnValidThread() const;

  // Forgets the bound thread: the next thread to ask becomes the owner (an
  // object made on one thread and then handed to another for good).
  void DetachFromThread() { owner_.store(0); }

  // Checks and reports a violation to the handler.
  void Check(const char* file, int line) const {
    if (!CalledOnValidThread()) ReportFailure(file, line);
  }

  // Any thread, before other threads run (tests). Null restores the default.
  static void SetFailureHandlerForTesting(FailureHandler handler);
  static void ReportFailure(const char* file, int line);

 private:
  mutable std::atomic<DWORD> owner_;
};

}  // namespace base

// Checks `checker` (a base::ThreadChecker) at this place.
#define QIV_CHECK_THREAD(checker) (checker).Check(__FILE__, __LINE__)
