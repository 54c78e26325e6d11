// ScopedInternetHandle: base::ScopedHandle for WinINet handles (sessions,
// connections, requests), closed with InternetCloseHandle. Its traits live
// here rather than in base/ so that only what uses WinINet links it.
//
// Threads: as base::ScopedHandle.
#pragma once

#include <windows.h>
#include <wininet.h>

#include "base/scoped_handle.h"

namespace net {

struct InternetHandleTraits {
  typedef HINTERNET Handle;
  static Handle Null() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static bool Close(Handle h) { return InternetCloseHandle(h) != FALSE; }
};

typedef base::ScopedHandle<InternetHandleTraits> ScopedInternetHandle;

}  // namespace net
