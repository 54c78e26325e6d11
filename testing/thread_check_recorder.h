// ThreadCheckRecorder: while it lives, failed thread checks are recorded
// ("file:line" each) instead of ending the process, so a test can call
// from the wrong thread on purpose and count what the checks caught.
//
// Threads: make and destroy it on the test's thread while no other thread
// runs checks. The failing calls may come from another thread; read
// `failures()` only after that thread has ended (joining it orders the
// writes before the read).
#pragma once

#include <string>
#include <vector>

#include "base/thread_checker.h"

namespace testing_support {

class ThreadCheckRecorder {
 public:
  ThreadCheckRecorder() {
    Failures().clear();
    base::ThreadChecker::SetFailureHandlerForTesting(&Record);
  }
  ~ThreadCheckRecorder() {
    base::ThreadChecker::SetFailureHandlerForTesting(nullptr);
  }
  ThreadCheckRecorder(const ThreadCheckRecorder&) = delete;
  ThreadCheckRecorder& operator=(const ThreadCheckRecorder&) = delete;

  // The places of the failed checks since construction, oldest first.
  const std::vector<std::string>& failures() const { return Failures(); }

 private:
  static std::vector<std::string>& Failures() {
    static std::vector<std::string> failures;
    return failures;
  }
  static void Record(const char* file, int line) {
    Failures().push_back(std::string(file) + ":" + std::to_string(line));
  }
};

}  // namespace testing_support
