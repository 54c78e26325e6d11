#include "net/retry_random.h"

#include <set>

#include "gtest/gtest.h"

namespace net {
namespace {

TEST(RetryRandomTest, SequenceFollowsTheSeedAlone) {
  RetryRandom a(5), b(5), c(6);
  int differ = 0;
  for (int i = 0; i < 100; ++i) {
    const uint32_t x = a.Next();
    EXPECT_EQ(x, b.Next());
    if (x != c.Next()) ++differ;
  }
  EXPECT_EQ(differ, 100);

  // The process's source is the same generator.
  SeedRetryRandomForTesting(5);
  RetryRandom again(5);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(NextRetryRandom(), again.Next());
}

// A zero seed is as good as any: no stuck or short sequence.
TEST(RetryRandomTest, ZeroSeedGivesSpreadValues) {
  RetryRandom random(0);
  std::set<uint32_t> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(random.Next());
  EXPECT_EQ(seen.size(), 1000u);
}

// Read from the system each time: two readings in the same millisecond
// (what machines started together would share) still differ in most bits.
TEST(RetryRandomTest, ProcessSeedsDifferEvenWithinOneTick) {
  const uint64_t first = ProcessRetrySeed();
  const uint64_t second = ProcessRetrySeed();
  EXPECT_NE(first, second);
  int bits = 0;
  for (uint64_t x = first ^ second; x; x &= x - 1) ++bits;
  EXPECT_GT(bits, 8);
}

}  // namespace
}  // namespace net
