#include "base/scoped_handle.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

bool IsOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != FALSE;
}

TEST(ScopedHandleTest, ClosesOnEveryWayOut) {
  HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(IsOpen(raw));
  {
    base::ScopedKernelHandle owner(raw);
    EXPECT_TRUE(owner.valid());
  }
  EXPECT_FALSE(IsOpen(raw));

  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE second = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  base::ScopedKernelHandle owner(first);
  owner.Reset(second);  // closes the first
  EXPECT_FALSE(IsOpen(first));
  base::ScopedKernelHandle moved(std::move(owner));
  EXPECT_FALSE(owner.valid());
  EXPECT_EQ(second, moved.get());
  HANDLE released = moved.Release();
  EXPECT_FALSE(moved.valid());
  EXPECT_TRUE(IsOpen(released));
  CloseHandle(released);
}

TEST(ScopedHandleTest, NothingOwnedForBothInvalidValues) {
  EXPECT_FALSE(base::ScopedKernelHandle(INVALID_HANDLE_VALUE).valid());
  EXPECT_FALSE(base::ScopedKernelHandle(nullptr).valid());
  EXPECT_FALSE(base::ScopedFindHandle().valid());
  base::ScopedRegKey key;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0,
                                         KEY_READ, key.Receive()));
  EXPECT_TRUE(key.valid());
}

}  // namespace
