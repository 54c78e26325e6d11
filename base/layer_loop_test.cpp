#include "base/layer_loop.h"

#include <gtest/gtest.h>

#include <process.h>

#include <string>
#include <vector>

#include "base/bind.h"
#include "base/message_loop.h"
#include "base/scoped_handle.h"

namespace {

// A modal window opened from a task while the UI loop runs. Meanwhile a
// delayed task, a task posted from another thread and a window timer must all
// be served, and the owner must stay disabled until the modal window closes.
struct Scenario {
  HWND owner = nullptr;
  HWND modal = nullptr;
  std::vector<std::string> events;
  bool delayed_ran = false;
  bool cross_thread_ran = false;
  bool closed = false;
  HANDLE worker_go = nullptr;
};

Scenario* g_scenario = nullptr;

void Record(const std::string& event) { g_scenario->events.push_back(event); }

void CloseModal() {
  g_scenario->closed = true;
  DestroyWindow(g_scenario->modal);
  EXPECT_TRUE(base::LayerLoop::QuitTop());
}

void CrossThreadTask() {
  g_scenario->cross_thread_ran = true;
  EXPECT_EQ(1u, base::LayerLoop::depth());
  // The application asks to end while the modal window is open: the layer
  // loop keeps running until the window closes.
  PostQuitMessage(0);
}

void DelayedTask() {
  g_scenario->delayed_ran = true;
  EXPECT_EQ(1u, base::LayerLoop::depth());
  EXPECT_FALSE(IsWindowEnabled(g_scenario->owner));
  SetEvent(g_scenario->worker_go);
}

unsigned __stdcall Worker(void*) {
  WaitForSingleObject(g_scenario->worker_go, INFINITE);
  g_ui_loop->PostTask(fastdelegate::Bind(&CrossThreadTask));
  return 0;
}

void CALLBACK ModalTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (g_scenario->closed) return;
  if (g_scenario->delayed_ran && g_scenario->cross_thread_ran) {
    Record("timer closes modal");
    CloseModal();
  }
}

void Watchdog() {
  if (g_scenario->closed) return;
  ADD_FAILURE() << "the modal window was not closed in time";
  CloseModal();
}

void OpenModal() {
  Record("open");
  g_ui_loop->PostDelayedTask(fastdelegate::Bind(&DelayedTask), 20000);
  g_ui_loop->PostDelayedTask(fastdelegate::Bind(&Watchdog), 20000000);
  SetTimer(g_scenario->modal, 1, 10, &ModalTimer);
  base::LayerLoop::RunModal(g_scenario->modal);
  Record(IsWindowEnabled(g_scenario->owner) ? "closed, owner enabled"
                                            : "closed, owner disabled");
  EXPECT_EQ(0u, base::LayerLoop::depth());
}

TEST(LayerLoopTest, ModalLoopKeepsTasksAndTimersRunningWithTheOwnerDisabled) {
  base::MessageLoop loop(base::MessageLoop::TYPE_UI);
  g_ui_loop = &loop;
  Scenario scenario;
  g_scenario = &scenario;
  base::ScopedKernelHandle worker_go(
      CreateEventW(nullptr, TRUE, FALSE, nullptr));
  scenario.worker_go = worker_go.get();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  scenario.owner =
      CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                      100, nullptr, nullptr, instance, nullptr);
  ASSERT_NE(nullptr, scenario.owner);
  scenario.modal =
      CreateWindowExW(0, L"STATIC", L"modal", WS_POPUP, 0, 0, 100, 50,
                      scenario.owner, nullptr, instance, nullptr);
  ASSERT_NE(nullptr, scenario.modal);
  EXPECT_EQ(scenario.owner, GetWindow(scenario.modal, GW_OWNER));
  base::ScopedKernelHandle worker(reinterpret_cast<HANDLE>(
      _beginthreadex(nullptr, 0, &Worker, nullptr, 0, nullptr)));
  ASSERT_TRUE(worker.valid());

  loop.PostTask(fastdelegate::Bind(&OpenModal));
  // No Quit() anywhere: the WM_QUIT taken inside the modal loop is handed on
  // to this run once the modal window closed.
  loop.Run();

  WaitForSingleObject(worker.get(), INFINITE);
  EXPECT_EQ((std::vector<std::string>{"open", "timer closes modal",
                                      "closed, owner enabled"}),
            scenario.events);
  EXPECT_TRUE(scenario.delayed_ran);
  EXPECT_TRUE(scenario.cross_thread_ran);
  EXPECT_FALSE(IsWindow(scenario.modal));

  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  DestroyWindow(scenario.owner);
  g_scenario = nullptr;
  g_ui_loop = nullptr;
}

// Two modal windows over one owner, the second opened while the first is
// open (a notice over a question). Each window's close ends its own layer
// loop, in whichever order they close, and the owner stays disabled until
// the last of them has closed.
struct Nested {
  HWND owner = nullptr;
  HWND outer = nullptr;
  HWND inner = nullptr;
  bool quit_all = false;  // end both at once instead
  std::vector<std::string> events;
};

Nested* g_nested = nullptr;

void NestedRecord(const std::string& event) {
  g_nested->events.push_back(event + (IsWindowEnabled(g_nested->owner)
                                          ? " (owner enabled)"
                                          : " (owner disabled)"));
}

void CloseNestedInner();

void CloseNestedOuterFirst() {
  NestedRecord("outer told to quit");
  EXPECT_TRUE(base::LayerLoop::Quit(g_nested->outer));
  EXPECT_EQ(2u, base::LayerLoop::depth());  // the inner one still runs
  g_ui_loop->PostDelayedTask(fastdelegate::Bind(&CloseNestedInner), 20000);
}

void CloseNestedInner() {
  NestedRecord("inner told to quit");
  EXPECT_TRUE(base::LayerLoop::Quit(g_nested->inner));
}

void QuitEveryLayer() {
  NestedRecord("all told to quit");
  EXPECT_EQ(2u, base::LayerLoop::QuitAll());
}

void OpenNestedInner() {
  NestedRecord("inner open");
  g_ui_loop->PostDelayedTask(
      fastdelegate::Bind(g_nested->quit_all ? &QuitEveryLayer
                                            : &CloseNestedOuterFirst),
      20000);
  base::LayerLoop::RunModal(g_nested->inner);
  NestedRecord("inner returned");
}

void OpenNestedOuter() {
  g_ui_loop->PostDelayedTask(fastdelegate::Bind(&OpenNestedInner), 20000);
  base::LayerLoop::RunModal(g_nested->outer);
  NestedRecord("outer returned");
  EXPECT_EQ(0u, base::LayerLoop::depth());
  PostQuitMessage(0);
}

std::vector<std::string> RunNested(bool quit_all) {
  base::MessageLoop loop(base::MessageLoop::TYPE_UI);
  g_ui_loop = &loop;
  Nested nested;
  nested.quit_all = quit_all;
  g_nested = &nested;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  nested.owner =
      CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                      100, nullptr, nullptr, instance, nullptr);
  nested.outer = CreateWindowExW(0, L"STATIC", L"outer", WS_POPUP, 0, 0, 100,
                                 50, nested.owner, nullptr, instance, nullptr);
  nested.inner = CreateWindowExW(0, L"STATIC", L"inner", WS_POPUP, 0, 0, 100,
                                 50, nested.owner, nullptr, instance, nullptr);
  loop.PostTask(fastdelegate::Bind(&OpenNestedOuter));
  loop.Run();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  DestroyWindow(nested.inner);
  DestroyWindow(nested.outer);
  DestroyWindow(nested.owner);
  g_nested = nullptr;
  g_ui_loop = nullptr;
  return nested.events;
}

TEST(LayerLoopTest, NestedLayersEachEndTheirOwnLoop) {
  EXPECT_EQ(
      (std::vector<std::string>{
          "inner open (owner disabled)", "outer told to quit (owner disabled)",
          "inner told to quit (owner disabled)",
          // The outer window is still open: its owner stays disabled.
          "inner returned (owner disabled)", "outer returned (owner enabled)"}),
      RunNested(false));
}

TEST(LayerLoopTest, QuitAllEndsEveryLayer) {
  EXPECT_EQ(
      (std::vector<std::string>{
          "inner open (owner disabled)", "all told to quit (owner disabled)",
          "inner returned (owner disabled)", "outer returned (owner enabled)"}),
      RunNested(true));
  EXPECT_FALSE(base::LayerLoop::Quit(nullptr));
}

// A layer without a window of its own: a hidden window stays hidden and
// enabled, the UI loop's tasks run under it, and Quit(key) ends it.
TEST(LayerLoopTest, HiddenLayerRunsTasksUntilQuit) {
  base::MessageLoop loop(base::MessageLoop::TYPE_UI);
  g_ui_loop = &loop;
  HWND key = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, key);
  struct Hidden {
    static void Step(HWND window, std::vector<std::string>* events) {
      events->push_back(std::string("task under the layer, depth ") +
                        std::to_string(base::LayerLoop::depth()) +
                        (IsWindowVisible(window) ? ", shown" : ", hidden") +
                        (IsWindowEnabled(window) ? ", enabled" : ", disabled"));
      EXPECT_TRUE(base::LayerLoop::Quit(window));
    }
    static void Outer(HWND window, std::vector<std::string>* events) {
      g_ui_loop->PostTask(fastdelegate::Bind(&Hidden::Step, window, events));
      base::LayerLoop::RunUntilQuit(window);
      events->push_back("returned, depth " +
                        std::to_string(base::LayerLoop::depth()));
      g_ui_loop->Quit();
    }
  };
  std::vector<std::string> events;
  loop.PostTask(fastdelegate::Bind(&Hidden::Outer, key, &events));
  loop.Run();
  DestroyWindow(key);
  g_ui_loop = nullptr;
  EXPECT_EQ((std::vector<std::string>{
                "task under the layer, depth 1, hidden, enabled",
                "returned, depth 0"}),
            events);
}

TEST(LayerLoopTest, QuitTopWithoutALayerLoopReportsFalse) {
  EXPECT_EQ(0u, base::LayerLoop::depth());
  EXPECT_FALSE(base::LayerLoop::QuitTop());
}

}  // namespace
