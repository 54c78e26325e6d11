/*
 * A message-only window whose procedure stores each message in the range 0x1400 to 0x7FFF, posted
 * or sent, in messages_; Take pumps the posted ones and then hands the list over.
 */
#include "testing/recording_window.h"

namespace uikit {

RecordingWindow::RecordingWindow() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = &RecordingWindow::Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QivUikitRecordingWindow";
  RegisterClassW(&wc);
  hwnd_ = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                        nullptr, wc.hInstance, nullptr);
  // This is set after creation, so messages handled inside CreateWindowW find no object and go to
  // DefWindowProcW.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

RecordingWindow::~RecordingWindow() { DestroyWindow(hwnd_); }

std::vector<RecordedMessage> RecordingWindow::Take() {
  MSG msg;
  while (PeekMessageW(&msg, hwnd_, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  std::vector<RecordedMessage> out;
  // The swap leaves messages_ empty for the next round.
  out.swap(messages_);
  return out;
}

LRESULT CALLBACK RecordingWindow::Proc(HWND hwnd, UINT message, WPARAM wparam,
                                       LPARAM lparam) {
  auto* self = reinterpret_cast<RecordingWindow*>(
      GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self != nullptr && message >= 0x1400 && message < 0x8000) {
    self->messages_.push_back(RecordedMessage{message, wparam, lparam});
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace uikit
