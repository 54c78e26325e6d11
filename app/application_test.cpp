#include "app/application.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/single_instance.h"
#include "app/utility_window.h"
#include "base/bind.h"
#include "base/exit_callbacks.h"
#include "base/lock.h"
#include "base/message_loop.h"
#include "base/thread.h"
#include "base/time.h"
#include "gtest/gtest.h"
#include "server/server_urls.h"
#include "settings/global.h"
#include "uikit/destroy_later.h"

namespace {

// Events from every thread, in the order they happened, under their lock
// (the 32-bit flavour's C++ library has no std::mutex).
base::Lock g_events_lock;
std::vector<std::string> g_events;

void Record(const std::string& event) {
  base::AutoLock hold(g_events_lock);
  g_events.push_back(event);
}

std::vector<std::string> Events() {
  base::AutoLock hold(g_events_lock);
  return g_events;
}

void CountDown(int* pending) { --*pending; }

// Runs on a worker: notes the thread it runs on, leaves an exit task on that
// thread's loop (it runs when the thread ends) and reports back to the UI.
void WorkerTask(std::string name, int* pending) {
  Record(name + " task on " + base::MessageLoop::current()->thread_name());
  base::MessageLoop::current()->PostExitTask(
      fastdelegate::Bind(&Record, name + " exit"));
  g_ui_loop->PostTask(fastdelegate::Bind(&CountDown, pending));
}

// A small real window standing in for the installer's main window.
class TestMainWindow : public app::MainWindow {
 public:
  static app::MainWindow* Make() { return new TestMainWindow; }

  bool CreateFromDescription(const wchar_t* name) override {
    Record("create " + std::string(name, name + wcslen(name)));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &TestMainWindow::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QivSpineTestWindow";
    RegisterClassExW(&wc);
    hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"spine test",
                            WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr,
                            nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return hwnd_ != nullptr;
  }
  void SetDisplayIs32Bit(bool) override {}
  void ShowAnimated() override {
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    g_ui_loop->PostTask(fastdelegate::Bind(this, &TestMainWindow::Scenario));
  }
  // Unattended: the window stays hidden; a second instance's request to
  // show it changes nothing, and the run's exit code is the process's.
  void StartUnattended() override {
    Record(IsWindowVisible(hwnd_) ? "started visible" : "started hidden");
    PostMessageW(app::CUtilityWindow::ProcessWindow(), app::kMsgBringToFront, 0,
                 0);
    g_ui_loop->PostDelayedTask(
        fastdelegate::Bind(this, &TestMainWindow::EndUnattended), 200000);
  }
  int ExitCode() const override { return exit_code_; }
  void Invalidate(bool repaint) override {
    if (repaint) ++repaints_;
  }
  HWND hwnd() const override { return hwnd_; }

 private:
  ~TestMainWindow() override { Record("main window released"); }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam,
                               LPARAM lparam) {
    if (message == WM_DESTROY) {
      Record("main window destroyed");
      PostQuitMessage(0);
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  // Runs on the UI loop once the window is shown.
  void Scenario() {
    Record("ui task on " + base::MessageLoop::current()->thread_name());
    g_ui_loop->PostExitTask(
        fastdelegate::Bind(&Record, std::string("ui exit")));

    // A second instance's request restores a minimised window and repaints.
    ShowWindow(hwnd_, SW_MINIMIZE);
    PostMessageW(app::CUtilityWindow::ProcessWindow(), app::kMsgBringToFront, 0,
                 0);
    // "Destroy later" ignores a window that is gone and destroys a live one.
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1,
                                nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    doomed_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                              nullptr, nullptr, nullptr);
    PostMessageW(app::CUtilityWindow::ProcessWindow(),
                 app::kMsgDestroyWindowLater, 0,
                 reinterpret_cast<LPARAM>(gone));
    // The toolkit's requests (the edit popup's) go to the utility window.
    if (uikit::DestroyLaterWindow() == app::CUtilityWindow::ProcessWindow())
      Record("toolkit destroys later through the utility window");
    uikit::DestroyWindowLater(doomed_);
    requests_posted_ = base::NowMicroseconds();
    g_ui_loop->PostDelayedTask(
        fastdelegate::Bind(this, &TestMainWindow::AfterRequests), 10000);
  }

  void AfterRequests() {
    // The three requests are window messages; the restore alone can take
    // seconds under wine, and the UI pump runs a due task between two
    // messages. Wait (generously bounded) until the doomed window is gone.
    if (IsWindow(doomed_) &&
        base::NowMicroseconds() - requests_posted_ < 20000000) {
      g_ui_loop->PostDelayedTask(
          fastdelegate::Bind(this, &TestMainWindow::AfterRequests), 10000);
      return;
    }
    if (!IsIconic(hwnd_) && repaints_ == 1) Record("restored and repainted");
    if (!IsWindow(doomed_)) Record("destroyed later");
    pending_ = 3;
    g_file_loop->PostTask(
        fastdelegate::Bind(&WorkerTask, std::string("file"), &pending_));
    g_io_loop->PostTask(
        fastdelegate::Bind(&WorkerTask, std::string("io"), &pending_));
    // The log's initialisation, the UI loop's first task, started "log_thread".
    base::LogThread()->message_loop()->PostTask(
        fastdelegate::Bind(&WorkerTask, std::string("log"), &pending_));
    g_ui_loop->PostDelayedTask(
        fastdelegate::Bind(this, &TestMainWindow::CloseWhenDone), 10000);
  }

  void EndUnattended() {
    if (repaints_ == 0 && !IsWindowVisible(hwnd_) && !IsIconic(hwnd_))
      Record("still hidden, not repainted");
    exit_code_ = 5;
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  }

  void CloseWhenDone() {
    if (pending_ > 0) {
      g_ui_loop->PostDelayedTask(
          fastdelegate::Bind(this, &TestMainWindow::CloseWhenDone), 10000);
      return;
    }
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  }

  HWND hwnd_ = nullptr;
  HWND doomed_ = nullptr;
  int64_t requests_posted_ = 0;
  int repaints_ = 0;
  int pending_ = 0;
  int exit_code_ = 1;
};

app::MainWindow* NoMainWindow() {
  Record("factory asked");
  // Queued UI work (the log's first lines) still runs before the end.
  g_ui_loop->PostTask(fastdelegate::Bind(&Record, std::string("ui task ran")));
  // Leave an exit task on "file_thread": it runs only if the thread is
  // joined during shutdown.
  g_file_loop->PostTask(fastdelegate::Bind(
      +[](int) {
        base::MessageLoop::current()->PostExitTask(
            fastdelegate::Bind(&Record, std::string("file exit")));
      },
      0));
  return nullptr;
}

}  // namespace

// The whole spine with a small test window: the UI loop runs, every loop
// takes tasks, closing the window ends the loop, the workers are joined io,
// file, log in that order, and the UI loop's exit tasks run after them.
TEST(SpineTest, RunsLoopsAndShutsDownInOrder) {
  g_events.clear();
  EXPECT_EQ(
      app::RunApplication(GetModuleHandleW(nullptr), &TestMainWindow::Make), 1);

  const std::vector<std::string> expected = {
      "create ENGUIMAINWINDOW",
      "ui task on ui_thread",
      "toolkit destroys later through the utility window",
      "restored and repainted",
      "destroyed later",
      "main window destroyed",
      "main window released",
      "io exit",
      "file exit",
      "log exit",
      "ui exit",
  };
  std::vector<std::string> events = Events();
  std::vector<std::string> ordered;
  for (const std::string& e : events) {
    if (e.find(" task on ") == std::string::npos || e.rfind("ui task", 0) == 0)
      ordered.push_back(e);
  }
  EXPECT_EQ(ordered, expected);
  EXPECT_NE(std::find(events.begin(), events.end(), "file task on file_thread"),
            events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "io task on io_thread"),
            events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "log task on log_thread"),
            events.end());
  EXPECT_EQ(g_ui_loop, nullptr);
  EXPECT_EQ(g_file_loop, nullptr);
  EXPECT_EQ(g_io_loop, nullptr);
  EXPECT_EQ(base::ExitCallbacks::instance(), nullptr);
  // The utility window kept the signed package-query address it was made with.
  EXPECT_NE(CGlobal::server_urls().query_url.find(
                "/api/token/file/v1_0/infor?accessToken="),
            std::string::npos)
      << CGlobal::server_urls().query_url;
}

// CGlobal's start-up settings as the command line left them, restored at
// the end of a test.
class SavedStartup {
 public:
  SavedStartup() : saved_(CGlobal::startup()) {}
  ~SavedStartup() { CGlobal::mutable_startup() = saved_; }

 private:
  StartupSettings saved_;
};

void DropLeftQuit() {
  // A loop that ends leaves its quit message for an enclosing loop on the
  // thread; an earlier test's would end this run's loop at once.
  MSG left;
  while (PeekMessageW(&left, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

// "-silent:": the window is started unattended instead of shown, a second
// instance's request is not served, and the run's exit code is returned.
// (The command line is merged into the settings, so the switch set here
// stays.)
TEST(SpineTest, UnattendedRunReturnsItsExitCode) {
  SavedStartup saved;
  g_events.clear();
  DropLeftQuit();
  CGlobal::mutable_startup().switches.silent = true;
  EXPECT_EQ(
      app::RunApplication(GetModuleHandleW(nullptr), &TestMainWindow::Make), 5);
  const std::vector<std::string> events = Events();
  const std::vector<std::string> expected = {
      "create ENGUIMAINWINDOW", "started hidden", "still hidden, not repainted",
      "main window destroyed", "main window released"};
  EXPECT_EQ(events, expected);
}

// An unattended run whose switches refuse it makes no window and ends with
// 1 (the reason in the log); a window run with the same switch goes on.
TEST(SpineTest, UnattendedRunRefusedBySwitches) {
  SavedStartup saved;
  g_events.clear();
  DropLeftQuit();
  CGlobal::mutable_startup().switches.silent = true;
  CGlobal::mutable_startup().switches.unusable = {"-desktop:"};
  EXPECT_EQ(
      app::RunApplication(GetModuleHandleW(nullptr), &TestMainWindow::Make), 1);
  EXPECT_EQ(Events(), std::vector<std::string>{});
  EXPECT_EQ(app::CUtilityWindow::ProcessWindow(), nullptr);
}

// Without a main window the UI loop only runs what is queued (the log's
// initialisation and the reason), and the process shuts down the ordinary
// way: workers joined, result 1.
TEST(SpineTest, NoMainWindowEndsNormally) {
  g_events.clear();
  DropLeftQuit();
  EXPECT_EQ(app::RunApplication(GetModuleHandleW(nullptr), &NoMainWindow), 1);
  EXPECT_EQ(Events(), (std::vector<std::string>{"factory asked", "ui task ran",
                                                "file exit"}));
  EXPECT_EQ(app::CUtilityWindow::ProcessWindow(), nullptr);
  EXPECT_EQ(uikit::DestroyLaterWindow(), nullptr);
}
