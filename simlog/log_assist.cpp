/*
 * Implements both hops of a log line. Initialise and Dispatch run on the UI thread and post work
 * to the log thread, where OpenFile chooses the file once and WriteLine formats and appends each
 * line. Initialise posts OpenFile before any Dispatch can pass the initialised_ check. Since the
 * log loop is FIFO, the file is chosen before the first WriteLine.
 */
#include "simlog/log_assist.h"

#include <windows.h>

#include <cstdio>

#include "base/bind.h"
#include "base/thread.h"
#include "installer/util/append_file.h"
#include "installer/util/string_conv.h"
#include "simlog/log.h"
#include "simlog/log_file.h"

namespace simlog {

LogAssist* LogAssist::Instance() {
  // A function-local static: the constructor is private, so this is the only instance, and it is
  // never destroyed before exit.
  static LogAssist instance;
  return &instance;
}

void LogAssist::Initialise(int level, std::string folder) {
  // A later call, even with another folder, is ignored; an empty folder leaves the logger
  // uninitialised, so Dispatch drops every line.
  if (folder.empty() || initialised_) return;
  initialised_ = true;
  enabled_ = true;
  level_threshold_ = level;
  base::Thread* thread = base::LogThread();
  // Starts the thread only when it has no loop yet, so a running log thread is reused.
  if (thread->message_loop() == nullptr) {
    thread->SetName("log_thread");
    base::Thread::StartOptions options;
    options.loop_type = base::MessageLoop::TYPE_DEFAULT;
    thread->Start(options);
  }
  if (base::MessageLoop* loop = thread->message_loop())
    loop->PostTask(
        fastdelegate::BindUnretained(this, &LogAssist::OpenFile, folder));
}

void LogAssist::Dispatch(std::string source, int line, int level,
                         std::string message) {
  // Lines are posted at level 3 and the threshold set is 3, so they pass.
  if (!enabled_ || !initialised_ || level > level_threshold_) return;
  base::Thread* thread = base::LogThread();
  base::MessageLoop* loop = thread->message_loop();
  // After the log thread has stopped, lines are dropped here on the UI thread.
  if (loop == nullptr || !thread->IsRunning()) return;
  loop->PostTask(fastdelegate::BindUnretained(this, &LogAssist::WriteLine,
                                              source, line, level, message));
}

void LogAssist::SetCopyFile(std::unique_ptr<util::AppendFile> file) {
  copy_file_ = std::move(file);
}

void LogAssist::OpenFile(std::string folder) {
  log_file_path_ = ChooseLogFile(folder);
}

void LogAssist::WriteLine(std::string source, int line, int level,
                          std::string message) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::string text = FormatLogLine(now, level, message, source.c_str(), line,
                                   options_, DebugLogging());
  if (options_ & kOptionStdout) {
    fputs(text.c_str(), stdout);
    fflush(stdout);
  }
  if (copy_file_) {
    // The copy is re-encoded from ANSI to UTF-8, and "\r" goes before the final "\n" so the copy
    // gets CRLF ends.
    std::string copy = util::WideToUtf8(util::AnsiToWide(text));
    if (!copy.empty() && copy.back() == '\n')
      copy.insert(copy.size() - 1, "\r");
    copy_file_->Append(copy);
  }
  // Stdout and the copy have already had the line; only the main file is skipped when its option
  // bit is clear or OpenFile has set no path.
  if ((options_ & kOptionAppendToFile) == 0 || log_file_path_.empty()) return;
  // Opened per line: nobody outside finds the file locked between lines.
  FILE* file = fopen(log_file_path_.c_str(), "a");
  if (file == nullptr) return;
  fputs(text.c_str(), file);
  fclose(file);
}

}  // namespace simlog
