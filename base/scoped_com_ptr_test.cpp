#include "base/scoped_com_ptr.h"

#include <gtest/gtest.h>

#include <utility>

#include "base/scoped_com_initializer.h"

namespace {

// A COM object that only counts its references.
class CountingObject : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!IsEqualGUID(iid, __uuidof(IUnknown))) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }

  ULONG references = 1;
};

TEST(ScopedComPtrTest, ReleasesItsOneReferenceOnEveryWayOut) {
  CountingObject first, second;
  {
    base::ScopedComPtr<IUnknown> owner(&first);
    EXPECT_EQ(first.references, 1u);
    owner.Reset(&second);
    EXPECT_EQ(first.references, 0u);
    base::ScopedComPtr<IUnknown> moved(std::move(owner));
    EXPECT_FALSE(owner);
    EXPECT_EQ(moved.get(), &second);
    EXPECT_EQ(second.references, 1u);
  }
  EXPECT_EQ(second.references, 0u);

  CountingObject third;
  base::ScopedComPtr<IUnknown> owner(&third);
  *owner.Receive() = &second;  // the slot is emptied first
  EXPECT_EQ(third.references, 0u);
  second.references = 1;
  IUnknown* detached = owner.Detach();
  EXPECT_FALSE(owner);
  EXPECT_EQ(detached, &second);
  EXPECT_EQ(second.references, 1u);
}

TEST(ScopedComPtrTest, QueryInterfaceAddsAReferenceForTheOtherOwner) {
  CountingObject object;
  base::ScopedComPtr<IUnknown> other;
  {
    base::ScopedComPtr<IUnknown> owner(&object);
    ASSERT_EQ(owner.QueryInterface(&other), S_OK);
    EXPECT_EQ(object.references, 2u);
  }
  EXPECT_EQ(object.references, 1u);
  other.Reset();
  EXPECT_EQ(object.references, 0u);
  base::ScopedComPtr<IUnknown> empty;
  EXPECT_EQ(empty.QueryInterface(&other), E_POINTER);
}

// A scope that asks for the other apartment kind must leave the thread's
// own initialisation alone: had it called CoUninitialize, the count would
// drop to zero and the next call would answer S_OK instead of S_FALSE.
TEST(ScopedComInitializerTest, OtherApartmentKindIsUsableAndNotUninitialised) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  {
    base::ScopedComInitializer same(COINIT_MULTITHREADED);
    EXPECT_EQ(same.result(), S_FALSE);
    EXPECT_TRUE(same.usable());
  }
  {
    base::ScopedComInitializer other(COINIT_APARTMENTTHREADED);
    EXPECT_EQ(other.result(), RPC_E_CHANGED_MODE);
    EXPECT_TRUE(other.usable());
  }
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  CoUninitialize();
  CoUninitialize();
  // Balanced: a fresh scope initialises the thread anew.
  base::ScopedComInitializer fresh(COINIT_APARTMENTTHREADED);
  EXPECT_EQ(fresh.result(), S_OK);
}

}  // namespace
