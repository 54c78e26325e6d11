#include "app/single_instance.h"

#include <string>

#include "gtest/gtest.h"
#include "testing/wine_path.h"

namespace {

int g_bring_to_front_count = 0;

LRESULT CALLBACK FakeInstanceProc(HWND hwnd, UINT message, WPARAM wparam,
                                  LPARAM lparam) {
  if (message == app::kMsgBringToFront) ++g_bring_to_front_count;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// A message-only window that looks like a running installer's utility
// window, with or without its marker.
class FakeInstance {
 public:
  FakeInstance(const wchar_t* title, bool marker) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &FakeInstanceProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = app::kUtilityWindowClass;
    RegisterClassExW(&wc);
    hwnd_ = CreateWindowExW(0, app::kUtilityWindowClass, title, WS_POPUP, 0, 0,
                            1, 1, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    if (marker)
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, app::kUtilityWindowMarker);
  }
  ~FakeInstance() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

// What RunInstaller returns for an installer that runs as the first
// instance: its own marked utility window appeared (so its main window was
// made, and it waits for the user there); the test then ends it.
constexpr long kRunsAsFirstInstance = 1000;

// A marked utility window other than `ignore`, or null.
HWND FindMarkedUtilityWindowOtherThan(HWND ignore) {
  HWND window = nullptr;
  while ((window = FindWindowExW(HWND_MESSAGE, window, app::kUtilityWindowClass,
                                 app::kUtilityWindowTitle)) != nullptr) {
    if (window != ignore &&
        GetWindowLongPtrW(window, GWLP_USERDATA) ==
            static_cast<LONG_PTR>(app::kUtilityWindowMarker))
      return window;
  }
  return nullptr;
}

// Runs the real installer beside `fake` (may be null). Returns its exit code
// when it ends by itself, kRunsAsFirstInstance when it comes up as the first
// instance, or -1 when it could not start or did neither within a minute.
long RunInstaller(HWND fake) {
  std::wstring exe = testing_support::WindowsPathOf(QIV_INSTALLER_EXE);
  std::wstring command = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  long result = -1;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 60000) {
    if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) {
      DWORD code = static_cast<DWORD>(-1);
      GetExitCodeProcess(process.hProcess, &code);
      result = static_cast<long>(code);
      break;
    }
    if (FindMarkedUtilityWindowOtherThan(fake) != nullptr) {
      result = kRunsAsFirstInstance;
      break;
    }
  }
  if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 99);
    WaitForSingleObject(process.hProcess, 10000);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

void DrainMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace

TEST(SingleInstanceTest, FindsOnlyMarkedWindowWithClassAndTitle) {
  EXPECT_EQ(app::FindRunningInstance(), nullptr);
  FakeInstance unmarked(app::kUtilityWindowTitle, false);
  FakeInstance other_title(L"another title", true);
  EXPECT_EQ(app::FindRunningInstance(), nullptr);
  FakeInstance marked(app::kUtilityWindowTitle, true);
  EXPECT_EQ(app::FindRunningInstance(), marked.hwnd());
}

// Each case starts the real installer beside a look-alike window. Only a
// window with the class, the title and the marker makes it a second
// instance: it then asks that window to come forward and ends with 0. In
// every other case it runs as the first instance: it makes its own marked
// utility window and main window and waits for the user.
TEST(SingleInstanceTest, SecondProcessYieldsOnlyToMarkedWindow) {
  struct Case {
    const wchar_t* title;
    bool marker;
    long exit_code;
    int bring_to_front;
  };
  const Case cases[] = {
      {app::kUtilityWindowTitle, true, 0, 1},
      {app::kUtilityWindowTitle, false, kRunsAsFirstInstance, 0},
      {L"another title", true, kRunsAsFirstInstance, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "marker " << c.marker);
    g_bring_to_front_count = 0;
    FakeInstance fake(c.title, c.marker);
    EXPECT_EQ(RunInstaller(fake.hwnd()), c.exit_code);
    DrainMessages();
    EXPECT_EQ(g_bring_to_front_count, c.bring_to_front);
  }
}

TEST(SingleInstanceTest, InstallerWithoutAnyOtherInstanceRunsAsFirst) {
  EXPECT_EQ(RunInstaller(nullptr), kRunsAsFirstInstance);
}
