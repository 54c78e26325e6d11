/*
 * Tests Thread's start and stop order, its loop's name and type, and the three process-wide
 * singletons. Tasks record into a Progress on the worker, and the test reads it only after Stop
 * has joined, so no lock is needed. Stop must run every queued task, drop a delayed task that is
 * not yet due, run exit tasks on the worker and clear the loop pointer.
 */
#include "base/thread.h"

#include <gtest/gtest.h>

#include <string>

#include "base/bind.h"
#include "base/exit_callbacks.h"
#include "base/message_loop.h"
#include "base/scoped_handle.h"

namespace {

struct Progress {
  int ran = 0;
  bool delayed_ran = false;
  DWORD exit_task_thread = 0;
  bool wrong_thread = false;
  DWORD expected_thread = 0;
};

void Step(Progress* progress) {
  if (GetCurrentThreadId() != progress->expected_thread)
    progress->wrong_thread = true;
  Sleep(0);  // Give the stopping thread a chance to overtake, if it could.
  ++progress->ran;
}

void Delayed(Progress* progress) { progress->delayed_ran = true; }
void ExitTask(Progress* progress) {
  progress->exit_task_thread = GetCurrentThreadId();
}

TEST(ThreadTest, StopRunsEveryQueuedTaskThenJoins) {
  base::Thread thread("file_thread");
  ASSERT_TRUE(thread.Start());
  ASSERT_NE(nullptr, thread.message_loop());
  Progress progress;
  progress.expected_thread = thread.thread_id();
  base::MessageLoop* loop = thread.message_loop();
  for (int i = 0; i < 200; ++i)
    loop->PostTask(fastdelegate::Bind(&Step, &progress));
  // The delay is far longer than the test, so the task is still pending when the quit task ends
  // the loop.
  loop->PostDelayedTask(fastdelegate::Bind(&Delayed, &progress),
                        60 * 1000000LL);
  loop->PostExitTask(fastdelegate::Bind(&ExitTask, &progress));
  const DWORD thread_id = thread.thread_id();

  thread.Stop();
  // The quit task was posted behind all 200 steps, so each one ran before the loop ended.
  EXPECT_EQ(200, progress.ran);
  EXPECT_FALSE(progress.wrong_thread);
  EXPECT_FALSE(progress.delayed_ran);               // Not yet due: dropped.
  EXPECT_EQ(thread_id, progress.exit_task_thread);  // Ran on the thread itself.
  EXPECT_FALSE(thread.started());
  // The worker cleared the loop pointer before the join returned.
  EXPECT_EQ(nullptr, thread.message_loop());
}

TEST(ThreadTest, StopWhenNeverStartedOrAlreadyStoppedReturnsAtOnce) {
  base::Thread never("never");
  never.Stop();
  EXPECT_FALSE(never.started());

  base::Thread twice("twice");
  ASSERT_TRUE(twice.Start());
  twice.Stop();
  twice.Stop();
  EXPECT_FALSE(twice.started());

  // A stopped thread can be started again.
  ASSERT_TRUE(twice.Start());
  // The restarted thread is stopped by ~Thread when the test ends.
  EXPECT_TRUE(twice.started());
}

struct LoopView {
  std::string name;
  bool current_is_published = false;
  HANDLE done;
};

// Runs on the worker: it compares MessageLoop::current() there with the pointer the owner read
// from message_loop(), then wakes the waiting test.
void LookAtLoop(LoopView* view, base::MessageLoop* published) {
  base::MessageLoop* current = base::MessageLoop::current();
  view->current_is_published = current == published;
  view->name = current ? current->thread_name() : "";
  SetEvent(view->done);
}

TEST(ThreadTest, TheThreadsLoopCarriesItsName) {
  struct Case {
    const char* name;
    base::MessageLoop::Type type;
  };
  const Case cases[] = {{"file_thread", base::MessageLoop::TYPE_DEFAULT},
                        {"io_thread", base::MessageLoop::TYPE_IO},
                        {"log_thread", base::MessageLoop::TYPE_DEFAULT}};
  for (const Case& c : cases) {
    base::Thread thread(c.name);
    base::Thread::StartOptions options;
    options.loop_type = c.type;
    // A nonzero size makes Start pass the reservation flag.
    options.stack_size = 256 * 1024;
    ASSERT_TRUE(thread.Start(options));
    EXPECT_EQ(c.type, thread.message_loop()->type());
    LoopView view;
    base::ScopedKernelHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    view.done = done.get();
    thread.message_loop()->PostTask(
        fastdelegate::Bind(&LookAtLoop, &view, thread.message_loop()));
    // The wait is bounded, so a task that never runs fails the test instead of hanging it.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done.get(), 10000));
    EXPECT_EQ(c.name, view.name);
    EXPECT_TRUE(view.current_is_published);
  }
}

TEST(ThreadTest, SingletonsAreStoppedAndDeletedByTheExitCallbacks) {
  base::ExitCallbacks exit_callbacks;
  base::Thread* file = base::FileThread();
  EXPECT_EQ(file, base::FileThread());
  EXPECT_EQ("file_thread", file->thread_name());
  EXPECT_EQ("io_thread", base::IoThread()->thread_name());
  EXPECT_EQ("log_thread", base::LogThread()->thread_name());
  ASSERT_TRUE(file->Start());
  Progress progress;
  progress.expected_thread = file->thread_id();
  file->message_loop()->PostTask(fastdelegate::Bind(&Step, &progress));

  base::ExitCallbacks::RunAll();  // Stops (after the queued task) and deletes.
  EXPECT_EQ(1, progress.ran);
  // The exit callback stopped and deleted the old thread and cleared its slot, so this call makes
  // a new one.
  base::Thread* fresh = base::FileThread();  // A new, unstarted singleton.
  EXPECT_FALSE(fresh->started());
}

}  // namespace
