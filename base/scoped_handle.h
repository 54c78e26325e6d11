// ScopedHandle: the one owner of a Win32 object that is closed by a single
// call. A traits class names the closing call and the value that means
// "nothing owned", so every kind of handle (kernel objects, find handles,
// registry keys, LocalAlloc memory, internet handles) gets the same small
// interface and every path out of a function closes what it opened.
//
// A traits class has: `typedef ... Handle;`, `static Handle Null()`,
// `static bool IsValid(Handle)` and `static bool Close(Handle)` (true when
// the closing call succeeded). Traits for a kind that needs another library
// live beside their users (net/scoped_internet_handle.h).
//
// Threads: an owner is used by one thread at a time; moving it hands the
// object over.
#pragma once

#include <windows.h>

namespace base {

template <typename Traits>
class ScopedHandle {
 public:
  typedef typename Traits::Handle Handle;

  ScopedHandle() : handle_(Traits::Null()) {}
  // Takes ownership of `handle` (which may be a null or invalid value).
  explicit ScopedHandle(Handle handle) : handle_(handle) {}
  ~ScopedHandle() { Close(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  bool valid() const { return Traits::IsValid(handle_); }
  Handle get() const { return handle_; }

  // Closes what is owned and takes ownership of `handle`.
  void Reset(Handle handle = Traits::Null()) {
    Close();
    handle_ = handle;
  }
  // Gives up ownership without closing; the caller now closes the result.
  Handle Release() {
    Handle handle = handle_;
    handle_ = Traits::Null();
    return handle;
  }
  // Closes what is owned, if anything. Safe to call twice. False when the
  // closing call failed (a file whose last writes could not be flushed);
  // the object is given up either way.
  bool Close() {
    bool closed = true;
    if (Traits::IsValid(handle_)) closed = Traits::Close(handle_);
    handle_ = Traits::Null();
    return closed;
  }
  // For an out-parameter (RegOpenKeyExW and the like): closes what is owned
  // and hands out the slot.
  Handle* Receive() {
    Close();
    return &handle_;
  }

 private:
  Handle handle_;
};

// Kernel objects: files, events, threads, processes, ports. Both null and
// INVALID_HANDLE_VALUE mean "nothing": CreateFileW answers the second,
// most other creators the first.
struct KernelHandleTraits {
  typedef HANDLE Handle;
  static Handle Null() { return nullptr; }
  static bool IsValid(Handle h) {
    return h != nullptr && h != INVALID_HANDLE_VALUE;
  }
  static bool Close(Handle h) { return CloseHandle(h) != FALSE; }
};

struct FindHandleTraits {
  typedef HANDLE Handle;
  static Handle Null() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Handle h) {
    return h != nullptr && h != INVALID_HANDLE_VALUE;
  }
  static bool Close(Handle h) { return FindClose(h) != FALSE; }
};

struct RegKeyTraits {
  typedef HKEY Handle;
  static Handle Null() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static bool Close(Handle h) { return RegCloseKey(h) == ERROR_SUCCESS; }
};

// Memory from LocalAlloc (SIDs, security descriptors, ACLs, FormatMessage).
struct LocalMemoryTraits {
  typedef void* Handle;
  static Handle Null() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static bool Close(Handle h) { return LocalFree(h) == nullptr; }
};

typedef ScopedHandle<KernelHandleTraits> ScopedKernelHandle;
typedef ScopedHandle<FindHandleTraits> ScopedFindHandle;
typedef ScopedHandle<RegKeyTraits> ScopedRegKey;
typedef ScopedHandle<LocalMemoryTraits> ScopedLocalMemory;

}  // namespace base
