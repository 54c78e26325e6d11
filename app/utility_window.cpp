/*
 * Runs the hidden message-only window that marks the first instance and owns the main window.
 * Create registers the class if it is not registered yet, creates the window with `this` as the
 * creation parameter, and then stamps the marker. WindowProc binds the object to the window at
 * WM_NCCREATE. OnCreate then publishes the window globally and to the toolkit, and makes and
 * starts the main window; when it returns -1, CreateWindowExW fails. Destroy drops the main
 * window's reference.
 */
#include "app/utility_window.h"

#include "app/single_instance.h"
#include "settings/global.h"
#include "simlog/log.h"
#include "uikit/destroy_later.h"

namespace app {

namespace {

// The window's own object pointer lives in its extra bytes: the user-data
// word is taken by the single-instance marker.
constexpr int kObjectSlot = 0;

// Set in OnCreate, cleared in WM_NCDESTROY or Destroy, and read by ProcessWindow.
HWND g_utility_window = nullptr;

bool DisplayIs32Bit() {
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  // False when the current settings cannot be read, so the main window then paints as a
  // non-layered window.
  return EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) &&
         mode.dmBitsPerPel == 32;
}

ATOM RegisterUtilityClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = procedure;
  wc.cbWndExtra = sizeof(void*);
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kUtilityWindowClass;
  return RegisterClassExW(&wc);
}

}  // namespace

CUtilityWindow::CUtilityWindow(MainWindowFactory factory,
                               const wchar_t* description, bool unattended)
    : factory_(factory), description_(description), unattended_(unattended) {}

CUtilityWindow::~CUtilityWindow() { Destroy(); }

HWND CUtilityWindow::ProcessWindow() { return g_utility_window; }

bool CUtilityWindow::Create(HINSTANCE instance) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // A class that is already registered is reused, so a second Create in the same process does not
  // fail on registration.
  if (!GetClassInfoExW(instance, kUtilityWindowClass, &existing) &&
      !RegisterUtilityClass(instance, &CUtilityWindow::WindowProc)) {
    QIV_LOG(true, "utility window class not registered: error %lu",
            GetLastError());
    return false;
  }
  HWND hwnd =
      CreateWindowExW(0, kUtilityWindowClass, kUtilityWindowTitle, WS_POPUP, 0,
                      0, 1, 1, HWND_MESSAGE, nullptr, instance, this);
  if (!hwnd) {
    QIV_LOG(true, "utility window not created: error %lu", GetLastError());
    // OnCreate may have made the main window before it failed; its reference is dropped here so
    // nothing is left behind.
    ReleaseMainWindow();
    return false;
  }
  // The marker is set only after CreateWindowExW returns, so another process cannot match a window
  // that is still being created.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, kUtilityWindowMarker);
  return true;
}

void CUtilityWindow::Destroy() {
  if (hwnd_) {
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  // Clears the global only when its window no longer exists; WM_NCDESTROY normally clears it
  // already.
  if (g_utility_window && !IsWindow(g_utility_window))
    g_utility_window = nullptr;
  ReleaseMainWindow();
}

void CUtilityWindow::ReleaseMainWindow() {
  if (main_window_) {
    main_window_->Release();
    main_window_ = nullptr;
  }
}

LRESULT CALLBACK CUtilityWindow::WindowProc(HWND hwnd, UINT message,
                                            WPARAM wparam, LPARAM lparam) {
  // WM_NCCREATE arrives before WM_CREATE, so storing the object in the extra bytes here lets
  // WM_CREATE reach OnCreate.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<CUtilityWindow*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, kObjectSlot, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self =
      reinterpret_cast<CUtilityWindow*>(GetWindowLongPtrW(hwnd, kObjectSlot));
  if (self) {
    switch (message) {
      case WM_CREATE:
        return self->OnCreate();
      case kMsgDestroyWindowLater: {
        HWND target = reinterpret_cast<HWND>(lparam);
        // The target may already be gone by the time the posted message is handled, hence the
        // IsWindow check.
        if (IsWindow(target)) DestroyWindow(target);
        return 0;
      }
      case kMsgBringToFront:
        self->OnBringToFront();
        return 0;
      case WM_NCDESTROY:
        // Clearing the slot and every published handle keeps later messages and posts from
        // reaching the object after destruction.
        SetWindowLongPtrW(hwnd, kObjectSlot, 0);
        if (g_utility_window == hwnd) g_utility_window = nullptr;
        if (uikit::DestroyLaterWindow() == hwnd)
          uikit::SetDestroyLaterWindow(nullptr, 0);
        self->hwnd_ = nullptr;
        break;
      default:
        break;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT CUtilityWindow::OnCreate() {
  g_utility_window = hwnd_;
  // The toolkit's windows that must not be destroyed inside their own
  // messages (the edit popup) are destroyed here.
  uikit::SetDestroyLaterWindow(hwnd_, kMsgDestroyWindowLater);
  CGlobal::SetQueryUrl(CGlobal::GetInforUrl());
  MainWindow* window = factory_ ? factory_() : nullptr;
  if (!window) {
    QIV_LOG(true, "main window not made");
    return -1;
  }
  window->AddRef();
  main_window_ = window;
  if (!window->CreateFromDescription(description_) || !window->hwnd()) {
    QIV_LOG(true, "main window %ls not created: error %lu", description_,
            GetLastError());
    return -1;
  }
  window->SetDisplayIs32Bit(DisplayIs32Bit());
  if (unattended_)
    window->StartUnattended();
  else
    window->ShowAnimated();
  return 0;
}

void CUtilityWindow::OnBringToFront() {
  // A hidden unattended run has no window to bring forward, so the request is only logged.
  if (unattended_) {
    QIV_LOG(true,
            "another instance asked to be shown: an unattended run "
            "shows nothing");
    return;
  }
  if (!main_window_ || !main_window_->hwnd()) return;
  if (IsIconic(main_window_->hwnd()))
    ShowWindow(main_window_->hwnd(), SW_RESTORE);
  main_window_->Invalidate(true);
}

}  // namespace app
