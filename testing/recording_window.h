// Test helper: a message-only window that records the toolkit messages it
// receives (posted or sent), in order, for comparison with the expected
// sequence. UI thread only.
#pragma once

#include <windows.h>

#include <vector>

namespace uikit {

struct RecordedMessage {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool operator==(const RecordedMessage& other) const {
    return message == other.message && wparam == other.wparam;
  }
};

class RecordingWindow {
 public:
  RecordingWindow();
  ~RecordingWindow();
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // Delivers what was posted so far, then returns everything recorded and
  // forgets it.
  std::vector<RecordedMessage> Take();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam,
                               LPARAM lparam);

  HWND hwnd_ = nullptr;
  std::vector<RecordedMessage> messages_;
};

}  // namespace uikit
