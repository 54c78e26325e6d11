/*
 * Keeps the process-wide failure handler and the binding rule behind ThreadChecker; a failed check
 * goes to the installed handler, or else to a default that logs the place and aborts.
 */
#include "base/thread_checker.h"

#include <cstdio>
#include <cstdlib>

namespace base {

namespace {

std::atomic<ThreadChecker::FailureHandler> g_handler{nullptr};

void DefaultFailure(const char* file, int line) {
  char text[512];
  std::snprintf(text, sizeof(text), "thread check failed: %s:%d\n", file, line);
  OutputDebugStringA(text);
  std::fputs(text, stderr);
  std::abort();
}

}  // namespace

bool ThreadChecker::CalledOnValidThread() const {
  const DWORD self = GetCurrentThreadId();
  DWORD owner = owner_.load();
  // When callers race on a detached checker, one wins the exchange; each loser gets the winner's
  // id in owner and fails.
  if (owner == 0 && owner_.compare_exchange_strong(owner, self)) return true;
  return owner == self;
}

void ThreadChecker::SetFailureHandlerForTesting(FailureHandler handler) {
  g_handler.store(handler);
}

void ThreadChecker::ReportFailure(const char* file, int line) {
  FailureHandler handler = g_handler.load();
  (handler ? handler : &DefaultFailure)(file, line);
}

}  // namespace base
