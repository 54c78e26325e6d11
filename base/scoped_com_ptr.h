// ScopedComPtr: the owner of one reference on a COM interface. Every path
// out of a function releases what it acquired, as ScopedHandle does for
// Win32 handles.
//
// The interface type must carry its IID (MinGW's headers declare one for
// every system interface through __CRT_UUID_DECL), so that CreateInstance
// and QueryInterface need no IID argument that could name the wrong type.
//
// Threads: an owner is used by one thread at a time, inside the COM
// apartment the pointer belongs to; moving it hands the reference over.
#pragma once

#include <objbase.h>
#include <unknwn.h>

namespace base {

template <typename Interface>
class ScopedComPtr {
 public:
  ScopedComPtr() = default;
  // Takes over one reference that the caller owned.
  explicit ScopedComPtr(Interface* pointer) : pointer_(pointer) {}
  ~ScopedComPtr() { Reset(); }
  ScopedComPtr(const ScopedComPtr&) = delete;
  ScopedComPtr& operator=(const ScopedComPtr&) = delete;
  ScopedComPtr(ScopedComPtr&& other) : pointer_(other.Detach()) {}
  ScopedComPtr& operator=(ScopedComPtr&& other) {
    if (this != &other) Reset(other.Detach());
    return *this;
  }

  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  // Releases what is owned and takes over `pointer`'s reference.
  void Reset(Interface* pointer = nullptr) {
    if (pointer_ != nullptr) pointer_->Release();
    pointer_ = pointer;
  }
  // Gives up the reference without releasing it; the caller now owns it.
  Interface* Detach() {
    Interface* pointer = pointer_;
    pointer_ = nullptr;
    return pointer;
  }
  // For an out-parameter (get_Rules and the like): releases what is owned
  // and hands out the slot.
  Interface** Receive() {
    Reset();
    return &pointer_;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

  // CoCreateInstance of `clsid` for this interface. Needs COM initialised
  // on the calling thread; what was owned before is released first.
  HRESULT CreateInstance(REFCLSID clsid, DWORD context = CLSCTX_INPROC_SERVER) {
    return CoCreateInstance(clsid, nullptr, context, __uuidof(Interface),
                            ReceiveVoid());
  }

  // QueryInterface for `Other` into `*other`; E_POINTER when nothing is
  // owned.
  template <typename Other>
  HRESULT QueryInterface(ScopedComPtr<Other>* other) const {
    if (pointer_ == nullptr) return E_POINTER;
    return pointer_->QueryInterface(__uuidof(Other), other->ReceiveVoid());
  }

 private:
  Interface* pointer_ = nullptr;
};

}  // namespace base
