/*
 * Tests the ScopedHandle owners with real Windows handles and with a recording traits type over
 * ints. Real events show that the owner closes on scope exit and on Reset, that a move empties the
 * source, and that Release returns the handle unclosed. The recording traits show which values
 * Close is called with and what it returns.
 */
#include "base/scoped_handle.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// GetHandleInformation fails on a handle that is not open in this process, which is how the tests
// see that a close happened.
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

// Traits over plain ints that record each close; closing a negative value
// "fails".
std::vector<int> g_closed;

struct RecordingTraits {
  typedef int Handle;
  static Handle Null() { return 0; }
  static bool IsValid(Handle h) { return h != 0; }
  static bool Close(Handle h) {
    g_closed.push_back(h);
    return h > 0;
  }
};

TEST(ScopedHandleTest, CloseReportsTheClosingCallAndGivesTheObjectUpEitherWay) {
  g_closed.clear();
  // IsValid rejects only 0, so -1 is owned; its Close returns false, yet afterwards the owner
  // holds nothing.
  base::ScopedHandle<RecordingTraits> owner(-1);
  EXPECT_FALSE(owner.Close());
  EXPECT_FALSE(owner.valid());
  EXPECT_TRUE(owner.Close());  // Nothing owned: nothing to fail.
  owner.Reset(2);
  *owner.Receive() = 3;  // Receive closes 2 first.
  EXPECT_TRUE(owner.Close());
  // -1 comes from the first Close, 2 from Receive and 3 from the last Close; the Close with
  // nothing owned adds no entry.
  EXPECT_EQ(std::vector<int>({-1, 2, 3}), g_closed);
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
