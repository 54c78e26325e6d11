/*
 * Tests that a ThreadChecker reports a check only when it comes from a thread other than its bound
 * one, and that a detached checker binds to whichever thread checks next. The fixture's recorder
 * collects the failures, and each test reads them only after joining the checking thread.
 */
#include "base/thread_checker.h"

#include <gtest/gtest.h>
#include <process.h>

#include <string>
#include <vector>

#include "base/scoped_handle.h"
#include "testing/thread_check_recorder.h"

namespace {

class ThreadCheckerTest : public ::testing::Test {
 protected:
  const std::vector<std::string>& failures() const {
    return recorder_.failures();
  }

 private:
  testing_support::ThreadCheckRecorder recorder_;
};

unsigned __stdcall CheckThreadMain(void* arg) {
  QIV_CHECK_THREAD(*static_cast<base::ThreadChecker*>(arg));
  return 0;
}

// Runs `checker`'s check on a thread of its own and waits for it.
void CheckOnOtherThread(base::ThreadChecker* checker) {
  unsigned id = 0;
  base::ScopedKernelHandle thread(reinterpret_cast<HANDLE>(
      _beginthreadex(nullptr, 0, &CheckThreadMain, checker, 0, &id)));
  ASSERT_TRUE(thread.valid());
  // The join comes before the return, so any failure from that thread is recorded before the test
  // reads failures().
  WaitForSingleObject(thread.get(), INFINITE);
}

TEST_F(ThreadCheckerTest, FiresOnlyForAnotherThread) {
  base::ThreadChecker checker;
  QIV_CHECK_THREAD(checker);
  EXPECT_TRUE(failures().empty());

  CheckOnOtherThread(&checker);
  ASSERT_EQ(1u, failures().size());
  EXPECT_NE(std::string::npos, failures()[0].find("thread_checker_test.cpp"));
}

TEST_F(ThreadCheckerTest, DetachedCheckerBindsToTheNextCaller) {
  base::ThreadChecker checker;
  checker.DetachFromThread();
  CheckOnOtherThread(&checker);  // binds to that thread
  EXPECT_TRUE(failures().empty());
  QIV_CHECK_THREAD(checker);  // the making thread is now the wrong one
  EXPECT_EQ(1u, failures().size());
}

}  // namespace
