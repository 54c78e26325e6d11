/*
 * Starts the file and IO worker threads and publishes their message loops in g_file_loop and
 * g_io_loop. It also stops them, IO first and then the log thread, clearing each published loop.
 */
#include "app/worker_threads.h"

#include "base/message_loop.h"
#include "base/thread.h"

namespace app {

namespace {

void StartWorker(base::Thread* thread, base::MessageLoop::Type type,
                 base::MessageLoop** loop) {
  // A thread that is already running keeps its loop, so a repeated call starts nothing.
  if (!thread->message_loop()) {
    base::Thread::StartOptions options;
    options.loop_type = type;
    thread->Start(options);
  }
  *loop = thread->message_loop();
}

}  // namespace

void StartWorkerThreads() {
  StartWorker(base::FileThread(), base::MessageLoop::TYPE_DEFAULT,
              &g_file_loop);
  StartWorker(base::IoThread(), base::MessageLoop::TYPE_IO, &g_io_loop);
}

void StopWorkerThreads() {
  base::IoThread()->Stop();
  g_io_loop = nullptr;
  base::FileThread()->Stop();
  g_file_loop = nullptr;
  base::LogThread()->Stop();
}

}  // namespace app
