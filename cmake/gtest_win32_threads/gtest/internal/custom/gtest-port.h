// GoogleTest's port settings for the 32-bit flavour, built with the win32
// threads compilers (cmake/toolchain-i686.cmake). Their C++ library has no
// std::mutex or std::condition_variable, which GoogleTest uses for one class
// only, the Notification behind its own thread helper. This file (found
// before GoogleTest's empty one of the same name) supplies that class over a
// Windows event; GoogleTest's locks are critical sections on Windows anyway.
#pragma once

#include <cstddef>  // the library's configuration: _GLIBCXX_HAS_GTHREADS

#if defined(_WIN32) && !defined(_GLIBCXX_HAS_GTHREADS)

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

// Lets a controlling thread hold back threads it created until Notify().
// Created and destroyed on the controlling thread.
class Notification {
 public:
  Notification() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() {
    if (event_ != nullptr) CloseHandle(event_);
  }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { SetEvent(event_); }
  void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};

}  // namespace internal
}  // namespace testing

#endif
